#include "ui/Blink.h"

#include "platform/core/Time.h"
#include "platform/tween/ImageFade.h"
#include "platform/ui/Image.h"

namespace TesselKit {

void Blink::Describe(platform::TypeInfo<Blink>& t) {
    t.Field("image", &Blink::image).Field("interval", &Blink::interval);
}

void Blink::Start() { StartRoutine(StartBlink()); }

platform::Routine Blink::StartBlink() {
    while (image) {
        const auto frame = platform::Time::frameCount();
        co_await StartFade(1);
        co_await StartFade(0);
        // A round that took no frame (an alpha that is not a number) must not spin.
        if (platform::Time::frameCount() == frame) co_await platform::NextFrame();
    }
}

platform::Routine Blink::StartFade(float targetValue) { return platform::FadeImageAlpha(image, targetValue, interval); }

}  // namespace TesselKit
