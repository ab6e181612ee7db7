#pragma once
// The logo sequence: each logo fades in, stays, fades out; then the permission check starts,
// the background fades out and OnSplashDone is raised.
#include <memory>
#include <vector>

#include "foundation/SplashLogoInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"

namespace platform {
class Image;
}

class SplashLogo : public platform::Component {
public:
    static void Describe(platform::TypeInfo<SplashLogo>& t);

    static constexpr float kFadeSeconds = 0.8f;

    std::vector<SplashLogoInfo> sprites;
    platform::Color backgroundColor = platform::Color::white;
    platform::Ref<platform::Image> main;
    platform::Ref<platform::Image> background;
    platform::Event<> OnSplashDone;

    // Paints the background.
    void Start() override;
    void ShowSplashInit();
    void SetMainSprite(std::shared_ptr<platform::Sprite> picture);
    void SplashEnd();

    platform::Routine ShowSplash();
    // Fades the image's alpha linearly towards the target, frame by frame, painting it black with
    // that alpha; ends once the alpha is within 0.005 of the target.
    static platform::Routine StartFade(platform::Ref<platform::Image> image, float targetValue, float duration);
};
