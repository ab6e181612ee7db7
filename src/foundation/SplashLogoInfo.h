#pragma once
// One logo of the start-up sequence: its picture and how long it stays fully visible.
#include <memory>

#include "platform/core/Reflection.h"
#include "platform/graphics/Sprite.h"

struct SplashLogoInfo {
    static void Describe(platform::TypeInfo<SplashLogoInfo>& t) {
        t.Field("sprite", &SplashLogoInfo::sprite).Field("duration", &SplashLogoInfo::duration);
    }
    std::shared_ptr<platform::Sprite> sprite;
    float duration = 0;  // seconds
};
