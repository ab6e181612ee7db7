#pragma once
// The tap-to-start intro: a tap blurs the background, slides the intro dinosaur aside and the
// intro menu in, and hides the intro 6 s later.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"

class tap_start : public platform::Component {
public:
    static void Describe(platform::TypeInfo<tap_start>& t);

    platform::Ref<platform::Camera> cam;
    platform::Ref<platform::Transform> BG, dinoGeser, menu2;
    bool prsd = false;
    bool mblur = false;
    float quadHeight = 0, quadWidth = 0;

    void Start() override;
    void OnPress() override { prsd = true; }
    void Update() override;
    void hideIntro();

private:
    void SetBlur(float value, bool lerp, float factor);
};
