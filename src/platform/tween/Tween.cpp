/*
 * Runs tweens from one shared list that the engine's Animate stage advances each frame. The Tweens
 * factories add to that list and hook the engine on demand; Update then calls Advance, which
 * handles delay, loops and callbacks and passes eased progress to the virtual Apply. A Sequence is
 * itself a tween in the list: it takes its parts out and drives them through Goto. Killing only
 * marks a tween, and Update drops marked ones after its pass.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

struct TweenState {
    std::vector<std::shared_ptr<Tween>> active;
    Engine* hooked = nullptr;
};

TweenState& State() {
    static TweenState s;
    return s;
}

// Hooks each engine once. With no current engine it does nothing, and the next Add tries again.
// Shutdown empties the list and forgets the engine, so a later one gets its own hook.
void EnsureHook() {
    auto& s = State();
    if (!Engine::HasCurrent() || s.hooked == &Engine::Current()) return;
    s.hooked = &Engine::Current();
    s.hooked->AddHook(FrameStage::Animate, [] { Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
    s.hooked->AtShutdown([] {
        auto& st = State();
        st.active.clear();
        st.hooked = nullptr;
    });
}

// Splits UTF-8 into code points (a bad byte counts as one).
std::vector<std::string> CodePoints(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A character cut
        // off at the end of the string falls back to single bytes.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// What lies between '<' and '>' when it is a label's rich-text tag ("b", "/b", "color=#f00",
// "/color", ...): the same tags the label reads, so typed text and drawn text agree.
bool IsRichTag(std::string_view tag) {
    const bool closing = !tag.empty() && tag.front() == '/';
    if (closing) tag.remove_prefix(1);
    const auto eq = tag.find('=');
    const std::string_view name = tag.substr(0, eq);
    if (name == "b" || name == "i") return eq == std::string_view::npos;
    const bool valued = name == "size" || name == "color" || name == "material" || name == "quad";
    // These tags need a value when they open and must have none when they close: "color=#f00" and
    // "/color" pass, "color" does not.
    return valued && (closing ? eq == std::string_view::npos : eq != std::string_view::npos);
}

// Like CodePoints, but each rich-text tag rides with the character after it (trailing tags
// with the last one), so that tags are never typed out half.
std::vector<std::string> RichPieces(const std::string& s) {
    // "<b>Hi</b>" becomes "<b>H" and "i</b>". Tags collect in `pending` until a character comes to
    // carry them.
    std::vector<std::string> out;
    std::string pending;
    const std::vector<std::string> points = CodePoints(s);
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The scan stops at a second '<', so in "<<b>x" the first '<' is plain text and the tag
        // after it is still found.
        if (points[i] == "<") {
            std::string inner;
            std::size_t j = i + 1;
            while (j < points.size() && points[j] != ">" && points[j] != "<") inner += points[j++];
            if (j < points.size() && points[j] == ">" && IsRichTag(inner)) {
                pending += "<" + inner + ">";
                i = j;
                continue;
            }
        }
        out.push_back(pending + points[i]);
        pending.clear();
    }
    if (!pending.empty()) {
        if (out.empty()) out.push_back(pending);
        else out.back() += pending;
    }
    return out;
}

// Closing tags for the tags left open in `typed`, innermost first.
std::string CloseOpenTags(const std::string& typed) {
    // Keeps a stack of open tag names: "<b><color=#f00>x" yields "</color></b>".
    std::vector<std::string> open;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed[i] != '<') continue;
        const auto close = typed.find('>', i + 1);
        if (close == std::string::npos) break;
        const std::string_view tag = std::string_view(typed).substr(i + 1, close - i - 1);
        if (!IsRichTag(tag)) continue;
        i = close;
        const bool closing = tag.front() == '/';
        const std::string_view body = closing ? tag.substr(1) : tag;
        const std::string name(body.substr(0, body.find('=')));
        if (name == "quad") continue;  // stands alone
        if (!closing) {
            open.push_back(name);
            continue;
        }
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (*it == name) {
                // std::next(it).base() is the forward position of the matched tag itself, so it
                // goes together with the tags opened inside it.
                open.erase(std::next(it).base(), open.end());
                break;
            }
    }
    std::string out;
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += "</" + *it + ">";
    return out;
}

}  // namespace

void Tween::Kill(bool complete) {
    if (killed_) return;
    if (complete) {
        // Goes straight to the end value, whatever delay or loops remain. The flags are set before
        // the callback, so a Kill from inside it returns at once.
        Goto(1);
        completed_ = true;
        killed_ = true;
        if (onComplete_) onComplete_();
        return;
    }
    killed_ = true;
}

void Tween::Goto(float t) {
    if (!begun_) {
        Begin();
        begun_ = true;
    }
    Apply(EaseValue(ease_, t));
}

bool Tween::Advance(float dt) {
    if (killed_) return false;
    // Checked before the pause, so that a paused tween also ends with its target.
    if (TargetGone()) {
        killed_ = true;
        return false;
    }
    if (!playing_) return true;
    if (!begun_) {
        // A negative value means that the delay has not been read yet; it is taken at the first
        // advance, so SetDelay may follow creation.
        if (delayLeft_ < 0) delayLeft_ = delay_;
        if (delayLeft_ > 0) {
            delayLeft_ -= dt;
            if (delayLeft_ > 0) return true;
            // The part of the frame beyond the delay counts as play time: a delay of 0.1 s and a
            // step of 0.25 s leave 0.15 s.
            dt = -delayLeft_;
        }
        Begin();
        begun_ = true;
    }
    elapsed_ += dt;
    // A long frame can finish several loops: with a duration of 1 s and 2.5 s elapsed, an endless
    // tween applies its end twice and then the state at 0.5.
    for (;;) {
        if (duration_ > 0 && elapsed_ < duration_) {
            Apply(EaseValue(ease_, elapsed_ / duration_));
            if (onUpdate_) onUpdate_();
            return true;
        }
        Apply(EaseValue(ease_, 1));
        ++loopsDone_;
        if (loops_ >= 0 && loopsDone_ >= loops_) {
            // Set before the callbacks, so that they already see the tween as complete.
            completed_ = true;
            killed_ = true;
            if (onUpdate_) onUpdate_();
            if (onComplete_) onComplete_();
            return false;
        }
        if (duration_ <= 0) return true;  // an endless loop of nothing: once a frame
        elapsed_ -= duration_;
        if (elapsed_ <= 1e-6f) {
            elapsed_ = 0;
            return true;  // a loop that ends on a frame shows its end value in that frame
        }
    }
}

// end_ is declared before endText_, so `end` is split before it is moved from.
TextTween::TextTween(std::function<std::string()> get, std::function<void(const std::string&)> set, std::string end,
                     float duration)
    : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(CodePoints(end)), endText_(std::move(end)) {}

// Splits the end text again because SetRichText may be called after construction.
void TextTween::Begin() {
    start_ = richText_ ? RichPieces(get_()) : CodePoints(get_());
    end_ = richText_ ? RichPieces(endText_) : CodePoints(endText_);
}

void TextTween::Apply(float e) {
    // Rounds to the nearest piece: half of 5 pieces is 2.5, so 3 are shown. The clamp keeps curves
    // that overshoot within the text.
    const std::size_t n = static_cast<std::size_t>(std::lround(std::clamp(e, 0.f, 1.f) * end_.size()));
    std::string text;
    for (std::size_t i = 0; i < n && i < end_.size(); ++i) text += end_[i];
    // Closed before the rest of the old text is added, so that the typed tags do not style it.
    if (richText_) text += CloseOpenTags(text);
    for (std::size_t i = n; i < start_.size(); ++i) text += start_[i];
    // The end text replaces everything, including the tail of a longer start text.
    set_(e >= 1 ? endText_ : text);
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
    if (!tween) return *this;
    // Left in the list, the tween would be advanced by Update as well as by the sequence. Set its
    // delay before appending, because the sequence's length is fixed here: 1 s plus a delay of 0.2
    // s and a duration of 0.5 s makes 1.7 s.
    Tweens::Remove(tween.get());
    parts_.push_back(Part{tween, duration_, tween->delay_ + tween->duration_, nullptr});
    duration_ += tween->delay_ + tween->duration_;
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Negative intervals count as zero, which keeps the start times in rising order as Apply
    // needs.
    parts_.push_back(Part{nullptr, duration_, std::max(0.f, seconds), nullptr});
    duration_ += std::max(0.f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    parts_.push_back(Part{nullptr, duration_, 0, std::move(fn)});
    return *this;
}

void Sequence::Apply(float e) {
    const float time = e * duration_;
    // Time running backwards means that a new loop began, so the callbacks may fire again.
    if (time < lastTime_)
        for (auto& p : parts_) p.called = false;  // a new loop
    lastTime_ = time;
    for (auto& p : parts_) {
        // Parts are stored by start time, so the first one still to come ends the walk.
        if (time + 1e-6f < p.start) break;
        if (p.callback && !p.called) {
            p.called = true;
            p.callback();
        }
        if (!p.tween) continue;
        // For a part starting at 1 s with a delay of 0.2 s and a duration of 0.5 s, time 1.45
        // gives inner 0.25 and local 0.5. Parts already over get 1, so a long frame cannot leave
        // one short of its end.
        const float inner = std::max(0.f, time - p.start - p.tween->delay_);
        const float local = p.tween->duration_ > 0 ? std::clamp(inner / p.tween->duration_, 0.f, 1.f) : 1.f;
        // Waits out the delay before Goto, because the first Goto reads the part's start values.
        if (time - p.start < p.tween->delay_) continue;
        p.tween->Goto(local);
    }
}

std::shared_ptr<TextTween> Tweens::ToText(std::function<std::string()> get, std::function<void(const std::string&)> set,
                                          std::string end, float duration) {
    auto t = std::make_shared<TextTween>(std::move(get), std::move(set), std::move(end), duration);
    t->SetEase(Ease::Linear);
    Add(t);
    return t;
}

std::shared_ptr<Sequence> Tweens::NewSequence() {
    auto s = std::make_shared<Sequence>();
    // The eased progress serves as the sequence's clock, so any other curve would distort the
    // timing of its parts.
    s->SetEase(Ease::Linear);
    Add(s);
    return s;
}

void Tweens::Add(const std::shared_ptr<Tween>& t) {
    EnsureHook();
    // The list shares ownership, so a tween keeps running when the caller drops its pointer.
    State().active.push_back(t);
}

void Tweens::Remove(const Tween* t) {
    std::erase_if(State().active, [t](const std::shared_ptr<Tween>& p) { return p.get() == t; });
}

void Tweens::Update(float scaledDt, float unscaledDt) {
    auto& s = State();
    // A tween added by a callback is thus first advanced in the next frame, and one killed by a
    // callback returns early from Advance.
    const auto running = s.active;  // callbacks may add or kill tweens
    for (const auto& t : running) t->Advance(t->unscaled_ ? unscaledDt : scaledDt);
    std::erase_if(s.active, [](const std::shared_ptr<Tween>& t) { return !t->IsActive(); });
}

// Finds only tweens in the service's list, so the parts of a sequence are not matched by their own
// targets.
int Tweens::Kill(Object* target, bool complete) {
    int n = 0;
    for (const auto& t : State().active)
        if (t->IsActive() && t->target() == target) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

void Tweens::KillAll() {
    // Marked as killed before the list is emptied, so that code still holding a tween sees it as
    // inactive.
    for (const auto& t : State().active) t->Kill(false);
    State().active.clear();
}

std::size_t Tweens::ActiveCount() {
    // Killed tweens stay in the list until the next Update, so its size would count too many.
    // Paused ones do count.
    return std::count_if(State().active.begin(), State().active.end(),
                         [](const std::shared_ptr<Tween>& t) { return t->IsActive(); });
}

}  // namespace platform
