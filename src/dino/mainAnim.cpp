/*
 * Draws a row of clip buttons and plays the chosen clip on the Animation beside it. PlayClip
 * schedules balikIdle by the clip's length, and that cross-fades to animIdle.
 */
#include "dino/mainAnim.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/Gui.h"

void mainAnim::Describe(platform::TypeInfo<mainAnim>& t) {
    t.Field("animIdle", &mainAnim::animIdle)
        .Field("anims", &mainAnim::anims)
        .Method("balikIdle", &mainAnim::balikIdle)
        .Method("PlayClip", &mainAnim::PlayClip);
}

void mainAnim::OnGUI(platform::Gui& gui) {
    const float h = static_cast<float>(platform::Screen::height());
    for (int i = 0; i < static_cast<int>(anims.size()); ++i) {
        // Sizes follow the screen height: at 1000 pixels the button with i = 2 is 100 wide and 70
        // high, with its left edge at 200 and its top at 900.
        const platform::Rect r(0.1f * h * static_cast<float>(i), h - 0.1f * h, 0.1f * h, 0.07f * h);
        if (gui.Button(r, "anim " + std::to_string(i + 1))) PlayClip(i);
    }
}

void mainAnim::PlayClip(int i) {
    auto* animation = GetComponent<platform::Animation>();
    if (!animation || i < 0 || i >= static_cast<int>(anims.size())) return;
    const platform::AnimationState* state = animation->GetState(anims[i]);
    // A name without a state ends the call before the cross-fade, so the current clip goes on.
    if (!state) return;
    animation->CrossFade(anims[i]);
    if (!IsInvoking("balikIdle")) Invoke("balikIdle", state->length());
}

void mainAnim::balikIdle() {
    if (auto* animation = GetComponent<platform::Animation>()) animation->CrossFade(animIdle);
}
