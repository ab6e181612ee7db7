/*
 * Plays the logos one after another in a single coroutine, ShowSplash, started by ShowSplashInit.
 * The images are shared by the whole sequence, so a second start while one is running would have
 * both changing the same pictures.
 */
#include "foundation/SplashLogo.h"

#include "platform/tween/ImageFade.h"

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
        // Setting the colour field alone does not announce the change; the image is marked dirty
        // for that.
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
    // Works on a copy, so a change to `sprites` while the routine is suspended cannot invalidate
    // the loop.
    const std::vector<SplashLogoInfo> logos = sprites;
    for (const SplashLogoInfo& logo : logos) {
        // From the second logo on, the picture is swapped after the previous fade-out. A logo with
        // duration 2 takes about 0.8 + 2 + 0.8 = 3.6 seconds.
        SetMainSprite(logo.sprite);
        co_await StartFade(main, 1, kFadeSeconds);
        co_await platform::Seconds(logo.duration);
        co_await StartFade(main, 0, kFadeSeconds);
    }
    // The check is started but not awaited: the background fade and OnSplashDone do not depend on
    // the user's answer.
    if (PermissionManager* pm = PermissionManager::instance())
        pm->CheckPermission(nullptr);
    else
        platform::Log::Warning("SplashLogo: the scene has no PermissionManager; no permission is asked for");
    co_await StartFade(background, 0, kFadeSeconds);
    SplashEnd();
}

// The splash fades its images painted black (the shared fade of the interface effects).
platform::Routine SplashLogo::StartFade(platform::Ref<platform::Image> image, float targetValue, float duration) {
    return platform::FadeImageAlpha(image, targetValue, duration, platform::Color::black);
}
