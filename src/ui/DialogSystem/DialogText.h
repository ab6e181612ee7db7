#pragma once
// What a dialog box shows: a title and lines of content.
#include <string>
#include <vector>

#include "platform/core/Reflection.h"

namespace TesselKit::DialogSystem {

struct DialogText {
    static void Describe(platform::TypeInfo<DialogText>& t) {
        t.Field("title", &DialogText::title).Field("content", &DialogText::content);
    }

    std::string title;
    std::vector<std::string> content;
};

}  // namespace TesselKit::DialogSystem
