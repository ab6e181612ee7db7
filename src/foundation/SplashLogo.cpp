#include "foundation/SplashLogo.h"

#include <algorithm>

#include "foundation/PermissionManager.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"

void SplashLogo::Describe(platform::TypeInfo<SplashLogo>& t) {
    t.Field("sprites", &SplashLogo::sprites)
        .Field("backgroundColor", &SplashLogo::backgroundColor)
        .Field("main", &SplashLogo::main)
        .Field("background", &SplashLogo::background)
        .Field("OnSplashDone", &SplashLogo::OnSplashDone)
        .Method("ShowSplashInit", &SplashLogo::ShowSplashInit)
        .Method("SplashEnd", &SplashLogo::SplashEnd);
}

void SplashLogo::Start() {
    if (platform::Image* bg = background.get()) {
        bg->color = backgroundColor;
        bg->SetAllDirty();
    }
}

void SplashLogo::ShowSplashInit() { StartRoutine(ShowSplash()); }

void SplashLogo::SetMainSprite(std::shared_ptr<platform::Sprite> picture) {
    if (platform::Image* image = main.get()) {
        image->sprite = std::move(picture);
        image->SetAllDirty();
    }
}

void SplashLogo::SplashEnd() { OnSplashDone.Invoke(); }

platform::Routine SplashLogo::ShowSplash() {
    const std::vector<SplashLogoInfo> logos = sprites;
    for (const SplashLogoInfo& logo : logos) {
        SetMainSprite(logo.sprite);
        co_await StartFade(main, 1, kFadeSeconds);
        co_await platform::Seconds(logo.duration);
        co_await StartFade(main, 0, kFadeSeconds);
    }
    if (PermissionManager* pm = PermissionManager::instance())
        pm->CheckPermission(nullptr);
    else
        platform::Log::Warning("SplashLogo: the scene has no PermissionManager; no permission is asked for");
    co_await StartFade(background, 0, kFadeSeconds);
    SplashEnd();
}

platform::Routine SplashLogo::StartFade(platform::Ref<platform::Image> image, float targetValue, float duration) {
    platform::Image* img = image.get();
    if (!img) co_return;
    float alpha = img->color.a;
    const float direction = alpha > targetValue ? -1.f : 1.f;
    // For the targets 0 and 1 this is "target - 0.005"; scaled by the direction so that a fade
    // down to any other target ends too.
    const float limit = targetValue * direction - 0.005f;
    const float start = alpha;
    float elapsed = 0;
    while (alpha * direction < limit) {
        elapsed += platform::Time::deltaTime();
        const float t = duration > 0 ? elapsed / duration : 1.f;
        alpha = platform::Mathf::Lerp(start, targetValue, t);
        img = image.get();
        if (!img) co_return;
        img->color = platform::Color(0, 0, 0, alpha);
        img->SetAllDirty();
        co_await platform::NextFrame();
    }
}

KESTREL_COMPONENT(SplashLogo);
