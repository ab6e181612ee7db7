#pragma once
// The tap-to-start intro: a tap blurs the background (where its material blurs), slides the
// intro dinosaur aside and the intro menu in, and hides the intro 6 s later. It shows at the
// first start of a run only; later starts hide it at once.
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
    static inline bool shown = false;  // an intro started in this run

    void Start() override;
    void OnPress() override { prsd = true; }
    void Update() override;
    void hideIntro();

private:
    void SetBlur(float value, bool lerp, float factor);
};
