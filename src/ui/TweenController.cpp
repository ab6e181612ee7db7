/*
 * Builds endless two-step sequences on labels and images and keeps them in maps keyed by the
 * target, so a target has at most one loop per effect and a stop call can find it. Starting drops
 * stale entries, refuses a duplicate, then builds, plays and stores the sequence. Stopping kills
 * it, removes the entry and writes a resting text or colour.
 */
#include "ui/TweenController.h"

#include "platform/log/Log.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace TesselKit {

void TweenController::Describe(platform::TypeInfo<TweenController>& t) {
    t.Base<MonoSingleton<TweenController>>().Field("startText", &TweenController::startText);
}

// Loops of labels and images that are gone died with them; forget them.
void TweenController::DropGone() {
    // A reference whose object is gone tests false but keeps its place in the map, because
    // RefOrder compares handles and not live pointers.
    std::erase_if(loopTypingSequences, [](const auto& entry) { return !entry.first; });
    std::erase_if(blinkingSequences, [](const auto& entry) { return !entry.first; });
}

void TweenController::LoopTyping(platform::Text* text, const std::string& start, const std::string& endText,
                                 float loopDuration) {
    if (!text) return;
    TweenController* self = Instance();
    self->DropGone();
    // Two sequences on one label would both write its text, and the map has room for one, which
    // would leave the other with no way to be stopped.
    if (self->loopTypingSequences.contains(text)) {
        platform::Log::Error("TweenController: " + text->gameObject().Path() +
                             " is already typing in a loop; stop it before starting it again");
        return;
    }
    text->text = start;
    text->SetAllDirty();
    self->startText = start;
    auto sequence = platform::Tweens::NewSequence();
    // A full round takes twice `loopDuration`: with 0.5, the end text is typed in the first half
    // second and the start text in the next.
    sequence->Append(platform::UiTweens::TypeText(text, endText, loopDuration));
    sequence->Append(platform::UiTweens::TypeText(text, start, loopDuration));
    sequence->SetTarget(text).SetLoops(-1);
    sequence->Play();
    self->loopTypingSequences.emplace(text, std::move(sequence));
}

void TweenController::StopLoopTyping(platform::Text* text) {
    // HasInstance is asked first because Instance() makes the singleton on demand; a stop that
    // comes after the controller is gone would otherwise create a new one just to find no loop.
    if (!text || !HasInstance()) return;
    TweenController* self = Instance();
    auto it = self->loopTypingSequences.find(text);
    if (it == self->loopTypingSequences.end()) return;
    // The loop is killed before the label is written, so it cannot type over the restored text.
    it->second->Kill(false);
    self->loopTypingSequences.erase(it);
    text->text = self->startText;
    text->SetAllDirty();
}

void TweenController::BlinkingFromWhiteToColor(platform::Image* image, platform::Color targetColor,
                                               float blinkingDuration) {
    if (!image) return;
    TweenController* self = Instance();
    self->DropGone();
    if (self->blinkingSequences.contains(image)) {
        platform::Log::Error("TweenController: " + image->gameObject().Path() +
                             " is already blinking; stop it before starting it again");
        return;
    }
    auto sequence = platform::Tweens::NewSequence();
    // The first step starts from whatever colour the image has at the time; later rounds start
    // from the white that the second step leaves behind.
    sequence->Append(platform::UiTweens::ColorTo(image, targetColor, blinkingDuration));
    sequence->Append(platform::UiTweens::ColorTo(image, platform::Color::white, blinkingDuration));
    sequence->SetTarget(image).SetLoops(-1);
    sequence->Play();
    self->blinkingSequences.emplace(image, std::move(sequence));
}

void TweenController::StopBlinkingBackToWhite(platform::Image* image) {
    if (!image || !HasInstance()) return;
    TweenController* self = Instance();
    auto it = self->blinkingSequences.find(image);
    if (it == self->blinkingSequences.end()) return;
    it->second->Kill(false);
    self->blinkingSequences.erase(it);
    image->color = platform::Color::white;
    image->SetAllDirty();
}

// Dropping the maps' shared pointers need not end a sequence that something else still holds, so
// each one is killed before the maps are cleared.
void TweenController::OnDestroy() {
    for (auto& [label, sequence] : loopTypingSequences) sequence->Kill(false);
    for (auto& [image, sequence] : blinkingSequences) sequence->Kill(false);
    loopTypingSequences.clear();
    blinkingSequences.clear();
}

}  // namespace TesselKit
