/*
 * Keeps one playback state per clip name and turns the enabled ones into a pose each time it
 * advances. States are gathered lazily from the component's own clips and the models below, and
 * gathered again when a name is not found. Play, CrossFade and Stop only change time, weight and
 * fade settings; Advance later moves these on, feeds the weighted clips to the mixer and applies
 * the result. States live in a vector, so a pointer to one holds only until the next gathering or
 * AddClip.
 */
#include "platform/animation/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationClipSource.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

namespace platform {

void Animation::Describe(TypeInfo<Animation>& t) {
    AnimationClip::RegisterLoader();  // scene files name clips as "res:..." as soon as the type is known
    t.Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode)
        .Method("Play", &Animation::PlayByName)
        .Method("Stop", &Animation::StopAll);
}

void Animation::WarnOnce(const std::string& text) {
    // insert reports true just for a text not seen before, which keeps a call made every frame
    // from flooding the log.
    if (warned_.insert(text).second) Log::Warning("Animation on " + gameObject().name() + ": " + text);
}

void Animation::Awake() {}

void Animation::Start() {
    // A clip started before the first frame wins over the default one.
    if (playAutomatically && clip && !isPlaying()) Play();
}

void Animation::OnEnable() { AnimationSystem::Add(this); }

void Animation::OnDisable() { AnimationSystem::Remove(this); }

void Animation::OnDestroy() { AnimationSystem::Remove(this); }

// May run repeatedly: a known name with a known root is skipped, so playing states keep their time
// and weight and only new clips or models are added.
void Animation::Collect() {
    collected_ = true;
    auto add = [&](const std::shared_ptr<AnimationClip>& c, SceneObject& root) {
        if (!c) return;
        AnimationState* state = nullptr;
        for (auto& s : states_)
            if (s.name == c->name()) state = &s;
        if (state) {
            // Another model with the same clip (a skeleton beside its skin) moves along.
            for (const auto& b : state->bindings)
                if (b.root.get() == &root) return;
        } else {
            AnimationState s;
            s.name = c->name();
            s.clip = c;
            states_.push_back(std::move(s));
            state = &states_.back();
        }
        // The binding is made from this model's own clip, while length and wrap mode come from the
        // clip that first claimed the name.
        state->bindings.push_back(mixer_.Bind(c, root));
        const auto& missing = state->bindings.back().missing;
        if (!missing.empty())
            WarnOnce("clip \"" + c->name() + "\" animates " + std::to_string(missing.size()) + " object(s) not found below " +
                     root.name() + " (first \"" + missing.front() + "\")");
    };
    add(clip, gameObject());
    for (const auto& c : clips) add(c, gameObject());
    for (const FoundClip& f : ClipsBelow(gameObject())) add(f.clip, *f.root);
}

// An exact name beats a prefixed one. "roar" finds "tyrannosaurus_roar" because the character
// before the match, at 18 - 4 - 1 = 13, is an underscore; "oar" does not. Each miss walks the
// models below again, so asking for an unknown name every frame is costly.
AnimationState* Animation::Find(const std::string& name, bool warn) {
    if (!collected_) Collect();
    auto look = [&]() -> AnimationState* {
        for (auto& s : states_)
            if (s.name == name) return &s;
        // Model clips may carry the model's prefix ("tyrannosaurus_roar" for "roar").
        for (auto& s : states_)
            if (s.name.size() > name.size() + 1 && s.name.ends_with(name) && s.name[s.name.size() - name.size() - 1] == '_')
                return &s;
        return nullptr;
    };
    if (AnimationState* s = look()) return s;
    // Models below may have been built since the clips were gathered.
    Collect();
    if (AnimationState* s = look()) return s;
    if (warn) WarnOnce("no clip \"" + name + "\"");
    return nullptr;
}

AnimationState* Animation::GetState(const std::string& name) { return Find(name, false); }

AnimationClip* Animation::GetClip(const std::string& name) {
    AnimationState* s = Find(name, false);
    return s ? s->clip.get() : nullptr;
}

int Animation::GetClipCount() {
    if (!collected_) Collect();
    return static_cast<int>(states_.size());
}

std::vector<std::string> Animation::ClipNames() {
    if (!collected_) Collect();
    std::vector<std::string> out;
    for (const auto& s : states_) out.push_back(s.name);
    return out;
}

void Animation::AddClip(const std::shared_ptr<AnimationClip>& c, const std::string& name) {
    if (!c) return;
    // Gathering first lets the new clip replace one of the same name that was found on a model.
    if (!collected_) Collect();
    // The old state goes with its playback, so a replaced clip that was playing has to be started
    // again.
    std::erase_if(states_, [&](const AnimationState& s) { return s.name == name; });
    AnimationState s;
    s.name = name;
    s.clip = c;
    s.bindings.push_back(mixer_.Bind(c, gameObject()));
    states_.push_back(std::move(s));
}

// The state's mode comes first, then the component's, then the clip's, and Once last, so the
// result is never Default.
WrapMode Animation::ModeOf(const AnimationState& s) const {
    if (s.wrapMode != WrapMode::Default) return s.wrapMode;
    if (wrapMode != WrapMode::Default) return wrapMode;
    return s.clip && s.clip->wrapMode != WrapMode::Default ? s.clip->wrapMode : WrapMode::Once;
}

bool Animation::Play() {
    if (!clip) return false;
    // Going by name also picks up a `clip` assigned after the first gathering, since the miss
    // makes Find gather again.
    return Play(clip->name());
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = Find(name, true);
    if (!target) return false;
    for (auto& s : states_) {
        if (&s == target) continue;
        s.enabled = false;
        s.weight = 0;
        s.time = 0;
        s.fading = false;
    }
    // Only a clip that was off starts from 0; calling this every frame does not hold it at its
    // first pose.
    if (!target->enabled) target->time = 0;
    target->enabled = true;
    target->weight = 1;
    target->fading = false;
    return true;
}

void Animation::CrossFade(const std::string& name, float fadeLength) {
    AnimationState* target = Find(name, true);
    if (!target) return;
    // Written as a negation so that NaN is caught along with zero and negative lengths; the rate
    // below divides by this value.
    if (!(fadeLength > 0) || !std::isfinite(fadeLength)) {
        Play(name);
        return;
    }
    // Must come before the loop, which skips states that are off. A target already playing fades
    // on from its present weight.
    if (!target->enabled) {
        target->time = 0;
        target->weight = 0;
        target->enabled = true;
    }
    for (auto& s : states_) {
        const float to = &s == target ? 1.f : 0.f;
        if (!s.enabled) continue;
        s.fadeTo = to;
        // Each state gets its own rate so that all arrive together: over 0.5 s, a weight going
        // from 0.25 to 1 moves at 1.5 per second and one going from 1 to 0 at 2.
        s.fadeRate = std::fabs(to - s.weight) / fadeLength;
        s.fading = s.weight != to;
    }
}

void Animation::Stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.weight = 0;
        s.time = 0;
        s.fading = false;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = Find(name, true)) {
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
        s->fading = false;
    }
}

void Animation::Rewind(const std::string& name) {
    if (AnimationState* s = Find(name, true)) s->time = 0;
}

bool Animation::IsPlaying(const std::string& name) {
    AnimationState* s = Find(name, true);
    return s && s->enabled;
}

bool Animation::isPlaying() {
    if (!collected_) Collect();
    // A clip that is still fading out counts as playing.
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

void Animation::Advance(float deltaTime) {
    if (!std::isfinite(deltaTime) || states_.empty()) return;
    mixer_.BeginLayer();
    for (auto& s : states_) {
        if (!s.enabled) continue;
        s.time += deltaTime * s.speed;
        if (s.fading) {
            // The fade follows frame time and not the clip's speed, so it takes the length asked
            // for.
            const float step = s.fadeRate * deltaTime;
            // A goal within one step is set exactly, which avoids swinging around it: from 0.9 to
            // 1 with a step of 0.2 gives 1, not 1.1.
            if (std::fabs(s.fadeTo - s.weight) <= step) {
                s.weight = s.fadeTo;
                s.fading = false;
            } else {
                s.weight += s.weight < s.fadeTo ? step : -step;
            }
        }
        const WrapMode mode = ModeOf(s);
        const float len = s.length();
        bool ended = false;
        // ClampForever holds its last pose and stays enabled, so isPlaying remains true for it. A
        // Once clip of length 0 ends on its first advance.
        if ((mode == WrapMode::Once || mode == WrapMode::Default) && s.time >= len) ended = true;
        // The last pose of a clip that ends is still written this frame.
        if (s.weight > 0) {
            // Time may have run past the end: at 2.1 s a clip of 2 s is sampled at 2. The clip is
            // set here because Collect and AddClip refuse null ones.
            const float t = s.clip->WrapTime(s.time, mode == WrapMode::Once ? WrapMode::ClampForever : mode);
            for (const auto& b : s.bindings) mixer_.Add(b, t, s.weight);
        }
        // This also switches off a state that was enabled through GetState but left at weight 0.
        if (ended || (!s.fading && s.weight <= 0)) {
            s.enabled = false;
            s.time = 0;
            s.weight = 0;
        }
    }
    mixer_.EndLayer(1);
    mixer_.Apply();
}

}  // namespace platform
