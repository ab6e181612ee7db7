#include "content/VOPack.h"

void VOPack::Describe(platform::TypeInfo<VOPack>& t) {
    platform::RegisterAudioLoaders();  // packs name their clips as "res:..."
    t.Field("id", &VOPack::id)
        .Field("lang", &VOPack::lang)
        .Field("voSet", &VOPack::voSet)
        .Field("voHashes", &VOPack::voHashes)
        .Method("PopulateContents", &VOPack::PopulateContents);
}

void VOPack::Start() { PopulateContents(); }

void VOPack::PopulateContents() {
    for (const AudioHashTable& entry : voSet)
        if (entry.vo) voHashes[entry.name] = entry.vo;
}

std::shared_ptr<platform::AudioClip> VOPack::getVoClip(const std::string& id) {
    // A pack with clip-less entries never matches in size, so it is rebuilt on every call; it is
    // small, and a clip set later is found that way.
    if (voHashes.size() != voSet.size()) PopulateContents();
    auto it = voHashes.find(id);
    return it == voHashes.end() ? nullptr : it->second;
}
