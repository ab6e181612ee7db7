/*
 * Collects the clips offered by clip sources on an object and below it, and picks among them by
 * name, keeping with each clip the object its curve paths start from.
 */
#include "platform/animation/AnimationClipSource.h"

#include "platform/core/SceneObject.h"

namespace platform {
namespace {

// The size check asks for at least one character before the underscore: "a_roar" ends with "roar",
// "_roar" does not.
bool EndsWithPart(const std::string& text, const std::string& part) {
    return text.size() > part.size() + 1 && text.compare(text.size() - part.size(), part.size(), part) == 0 &&
           text[text.size() - part.size() - 1] == '_';
}

}  // namespace

std::vector<FoundClip> ClipsBelow(SceneObject& object) {
    std::vector<FoundClip> out;
    for (Component* c : object.GetComponentsInChildren<Component>(true))
        if (auto* source = dynamic_cast<AnimationClipSource*>(c)) {
            // Comes before the clips are read, so that the objects they animate exist when the
            // caller binds them.
            source->PrepareClipTargets();
            for (const auto& clip : source->clips())
                if (clip) out.push_back({clip, &c->gameObject()});
        }
    return out;
}

// Each rule runs over the whole list before the next, looser one, so an exact name late in the
// list beats a suffix match early in it.
static FoundClip Best(const std::vector<FoundClip>& all, const std::string& name) {
    for (const auto& f : all)
        if (f.clip->name() == name) return f;
    for (const auto& f : all)
        if (EndsWithPart(f.clip->name(), name)) return f;
    for (const auto& f : all)
        if (EndsWithPart(name, f.clip->name())) return f;
    return {};
}

FoundClip FindClipBelow(SceneObject& object, const std::string& name) {
    if (name.empty()) return {};
    return Best(ClipsBelow(object), name);
}

std::vector<FoundClip> FindClipsBelow(SceneObject& object, const std::string& name) {
    std::vector<FoundClip> out;
    if (name.empty()) return out;
    for (Component* c : object.GetComponentsInChildren<Component>(true)) {
        auto* source = dynamic_cast<AnimationClipSource*>(c);
        if (!source) continue;
        source->PrepareClipTargets();
        // Matching within one source at a time lets each source give its own best clip.
        std::vector<FoundClip> own;
        for (const auto& clip : source->clips())
            if (clip) own.push_back({clip, &c->gameObject()});
        if (FoundClip f = Best(own, name); f.clip) out.push_back(f);
    }
    return out;
}

}  // namespace platform
