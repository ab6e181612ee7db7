#pragma once
// A voice-over pack: the clips of one language and mode, looked up by dinosaur identifier.
// It stands on the root of a pack template; a data pack instantiates it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/AudioHashTable.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class VOPack : public platform::Component {
public:
    static void Describe(platform::TypeInfo<VOPack>& t);

    std::string id;
    std::string lang = "eng";
    // The clips as set up in the pack.
    std::vector<AudioHashTable> voSet;
    // The lookup table built from voSet; entries without a clip are left out.
    std::map<std::string, std::shared_ptr<platform::AudioClip>> voHashes;

    void Start() override;
    // Adds every entry of voSet that has a clip to voHashes (a later name replaces an earlier one).
    void PopulateContents();
    // The clip of a dinosaur, or null. Rebuilds the table first when it and voSet differ in size.
    std::shared_ptr<platform::AudioClip> getVoClip(const std::string& id);
};
