#pragma once
// The tweening service: tweens of values over time, sequences of tweens, loops. Advanced once
// a frame by the engine's frame time; a tween with a target dies with its target's object.
//
//   auto t = platform::Tweens::To<float>([&] { return x; }, [&](float v) { x = v; }, 10.f, 0.5f);
//   t->SetEase(platform::Ease::OutSine);
//   auto seq = platform::Tweens::NewSequence();
//   seq->Append(a); seq->Append(b); seq->SetLoops(-1); seq->Play();
//   seq->Kill();                  // stops where it is, without completing
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"

namespace platform {

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    Tween& SetEase(Ease ease) { ease_ = ease; return *this; }
    // -1 loops forever.
    Tween& SetLoops(int loops) { loops_ = loops; return *this; }
    Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
    // True: advances by unscaled time.
    Tween& SetUpdate(bool independent) { unscaled_ = independent; return *this; }
    // The tween is killed when this object is freed.
    Tween& SetTarget(Object* target) { target_ = target; hasTarget_ = target != nullptr; return *this; }
    Tween& OnComplete(std::function<void()> fn) { onComplete_ = std::move(fn); return *this; }
    Tween& OnUpdate(std::function<void()> fn) { onUpdate_ = std::move(fn); return *this; }

    void Play() { playing_ = true; }
    void Pause() { playing_ = false; }
    // Stops the tween; with `complete` it jumps to its end first (and calls OnComplete).
    void Kill(bool complete = false);
    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_; }
    bool IsComplete() const { return completed_; }
    float Duration() const { return duration_; }
    float Elapsed() const { return elapsed_; }
    Object* target() const { return target_.get(); }
    bool TargetGone() const { return hasTarget_ && !target_; }

    // Advances by dt; false once the tween has ended or was killed.
    bool Advance(float dt);
    // Progress of one loop in [0, 1], applied at once (sequences drive their parts with it).
    void Goto(float t);

protected:
    explicit Tween(float duration) : duration_(duration < 0 ? 0 : duration) {}
    // Reads start values the first time the tween runs.
    virtual void Begin() {}
    virtual void Apply(float easedProgress) = 0;
    friend class Sequence;

    float duration_;

private:
    Ease ease_ = Ease::OutQuad;
    int loops_ = 1;
    int loopsDone_ = 0;
    float delay_ = 0;
    float elapsed_ = 0;    // within the current loop
    float delayLeft_ = -1;
    bool unscaled_ = false;
    bool playing_ = true;
    bool begun_ = false;
    bool killed_ = false;
    bool completed_ = false;
    bool hasTarget_ = false;
    Ref<Object> target_;
    std::function<void()> onComplete_, onUpdate_;
    friend class Tweens;
};

template <class V>
class ValueTween final : public Tween {
public:
    ValueTween(std::function<V()> get, std::function<void(const V&)> set, V end, float duration)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(end) {}

protected:
    void Begin() override { start_ = get_(); }
    void Apply(float e) override { set_(Lerp(start_, end_, e)); }

private:
    static V Lerp(const V& a, const V& b, float t) { return a + (b - a) * t; }
    std::function<V()> get_;
    std::function<void(const V&)> set_;
    V start_{};
    V end_;
};

template <>
inline Color ValueTween<Color>::Lerp(const Color& a, const Color& b, float t) {
    return Color::LerpUnclamped(a, b, t);
}

// Types a target text into a label over its duration: the first characters of the target
// replace those of the start text one by one (no scrambling).
class TextTween final : public Tween {
public:
    TextTween(std::function<std::string()> get, std::function<void(const std::string&)> set, std::string end,
              float duration);
    // On: rich-text tags (<b>, <color=#f00>, ...) are not typed out letter by letter; each comes
    // whole with the character after it, and tags still open in the typed part are closed.
    TextTween& SetRichText(bool richText) { richText_ = richText; return *this; }

protected:
    void Begin() override;
    void Apply(float e) override;

private:
    std::function<std::string()> get_;
    std::function<void(const std::string&)> set_;
    std::vector<std::string> start_, end_;  // code points (with their tags) as UTF-8 pieces
    std::string endText_;
    bool richText_ = false;
};

// Tweens run one after the other.
class Sequence final : public Tween {
public:
    Sequence() : Tween(0) {}
    // Takes the tween out of the service's own list: the sequence drives it now.
    Sequence& Append(const std::shared_ptr<Tween>& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);

protected:
    void Apply(float e) override;

private:
    struct Part {
        std::shared_ptr<Tween> tween;  // null for intervals and callbacks
        float start, length;
        std::function<void()> callback;
        bool called = false;
    };
    std::vector<Part> parts_;
    float lastTime_ = -1;
};

class Tweens {
public:
    template <class V>
    static std::shared_ptr<ValueTween<V>> To(std::function<V()> get, std::function<void(const V&)> set, V end,
                                             float duration) {
        auto t = std::make_shared<ValueTween<V>>(std::move(get), std::move(set), end, duration);
        t->SetEase(Ease::OutQuad);
        Add(t);
        return t;
    }
    static std::shared_ptr<TextTween> ToText(std::function<std::string()> get,
                                             std::function<void(const std::string&)> set, std::string end,
                                             float duration);
    static std::shared_ptr<Sequence> NewSequence();

    // Advances every playing tween (the engine calls it once a frame).
    static void Update(float scaledDt, float unscaledDt);
    // Kills the tweens whose target is this object; returns how many.
    static int Kill(Object* target, bool complete = false);
    static void KillAll();
    static std::size_t ActiveCount();

private:
    static void Add(const std::shared_ptr<Tween>& t);
    static void Remove(const Tween* t);
    friend class Sequence;
};

}  // namespace platform
