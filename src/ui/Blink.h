#pragma once
// Fades an image in and out for as long as its object stays active, keeping its colour: only
// the alpha changes, each fade taking `interval` seconds.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Image;
}

namespace TesselKit {

class Blink : public platform::Component {
public:
    static void Describe(platform::TypeInfo<Blink>& t);

    platform::Ref<platform::Image> image;
    float interval = 1;

    void Start() override;
    // Fade to alpha 1, then to 0, again and again.
    platform::Routine StartBlink();
    platform::Routine StartFade(float targetValue);
};

}  // namespace TesselKit
