#pragma once
// The framework's looping text and colour effects on the tween service: a typewriter loop on a
// label, a blink between white and a colour on an image. A self-making singleton (template
// !TesselKit/Prefab/TweenController) that lives for the run; its sequences die with it.
//
//   TweenController::LoopTyping(label, "Loading", "Loading...", 0.5f);
//   TweenController::StopLoopTyping(label);   // the label shows the latest loop's start text
//
// (The rect slides are the static ::TweenController of ui/Slides/TweenController.h.)
#include <map>
#include <memory>
#include <string>

#include "foundation/MonoSingleton.h"
#include "platform/math/Color.h"

namespace platform {
class Image;
class Sequence;
class Text;
}  // namespace platform

namespace TesselKit {

// Orders references by their handles, which stay fixed after their object is gone.
struct RefOrder {
    template <class T>
    bool operator()(const platform::Ref<T>& a, const platform::Ref<T>& b) const {
        const platform::ObjectHandle x = a.handle(), y = b.handle();
        return x.index != y.index ? x.index < y.index : x.generation < y.generation;
    }
};

class TweenController : public MonoSingleton<TweenController> {
public:
    static void Describe(platform::TypeInfo<TweenController>& t);

    std::map<platform::Ref<platform::Text>, std::shared_ptr<platform::Sequence>, RefOrder> loopTypingSequences;
    std::map<platform::Ref<platform::Image>, std::shared_ptr<platform::Sequence>, RefOrder> blinkingSequences;
    // The start text of the latest LoopTyping, whichever label it was for.
    std::string startText;

    // Sets the label to `startText`, then types `endText` and `startText` in turn, each over
    // `loopDuration` seconds, forever. A label already looping must be stopped first: another
    // call for it logs an error and changes nothing.
    static void LoopTyping(platform::Text* text, const std::string& startText, const std::string& endText,
                           float loopDuration);
    // Kills the label's loop and sets the label to the stored start text; nothing without a loop.
    static void StopLoopTyping(platform::Text* text);
    // Colour to `targetColor` and back to white, each over `blinkingDuration` seconds, forever.
    // An image already blinking logs an error and changes nothing.
    static void BlinkingFromWhiteToColor(platform::Image* image, platform::Color targetColor, float blinkingDuration);
    // Kills the image's blink and paints it white; nothing without a blink.
    static void StopBlinkingBackToWhite(platform::Image* image);

    void OnDestroy() override;

private:
    void DropGone();
};

}  // namespace TesselKit
