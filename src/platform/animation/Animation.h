#pragma once
// Plays clips by name on the objects below it, without a controller: Play, CrossFade, Stop,
// IsPlaying, and a wrap mode per clip. Clips come from `clip` / `clips` and from the models on
// this object or below. Advances in the animation stage of the frame.
//
//   anim->CrossFade("tyrannosaurus_roar", 5.f);
//   if (!anim->isPlaying()) ...
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationMixer.h"
#include "platform/core/Component.h"

namespace platform {

template <class T> class TypeInfo;

// One clip's playback inside an Animation.
struct AnimationState {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0;   // seconds
    float speed = 1;
    float weight = 0;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default;  // Default: the component's, then the clip's

    float length() const { return clip ? clip->length : 0.f; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0.f; }

    // Fading: the weight moves towards `fadeTo` at `fadeRate` per second; reaching 0 stops it.
    float fadeTo = 0;
    float fadeRate = 0;
    bool fading = false;
    std::vector<AnimationMixer::Binding> bindings;  // one per model below that has the clip
};

class Animation : public Component {
public:
    static void Describe(TypeInfo<Animation>& t);

    std::shared_ptr<AnimationClip> clip;                // played first when playAutomatically
    std::vector<std::shared_ptr<AnimationClip>> clips;  // further clips by their names
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default;

    // Plays the default clip; false when there is none.
    bool Play();
    // Plays a clip at full weight and stops the others; a clip already playing is not rewound.
    // False (and one warning) for an unknown name.
    bool Play(const std::string& name);
    // Fades the clip in over `fadeLength` seconds and the others out (they stop at weight 0).
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    void Stop(const std::string& name);
    void Rewind(const std::string& name);
    bool IsPlaying(const std::string& name);
    bool isPlaying();

    // The playback of a clip by name; null (no warning) when there is none.
    AnimationState* GetState(const std::string& name);
    AnimationClip* GetClip(const std::string& name);
    int GetClipCount();
    // Adds (or replaces) a clip under `name`.
    void AddClip(const std::shared_ptr<AnimationClip>& clip, const std::string& name);
    // Clip names in order: `clip`, `clips`, then those of the models below.
    std::vector<std::string> ClipNames();

    // Advances by `deltaTime` seconds and writes the pose (the engine calls it every frame).
    void Advance(float deltaTime);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Collect();
    AnimationState* Find(const std::string& name, bool warn);
    WrapMode ModeOf(const AnimationState& s) const;
    void WarnOnce(const std::string& text);
    void PlayByName(const std::string& name) { Play(name); }
    void StopAll() { Stop(); }

    std::vector<AnimationState> states_;
    bool collected_ = false;
    AnimationMixer mixer_;
    std::set<std::string> warned_;
};

}  // namespace platform
