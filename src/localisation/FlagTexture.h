#pragma once
// Loads a language's flag from the read-only data folder (Lang/Flag/<code>.png) as a sprite.
#include <memory>
#include <string>

#include "platform/core/Routine.h"
#include "platform/graphics/Sprite.h"

namespace localisation {

struct FlagResult {
    std::string path;   // the file asked for (empty for a code that cannot name a file)
    std::string error;  // empty on success
    std::shared_ptr<platform::Sprite> sprite;
};

// The whole texture, pivot in the centre, 72 pixels per unit.
platform::Routine LoadFlag(std::string code, std::shared_ptr<FlagResult> out);

}  // namespace localisation
