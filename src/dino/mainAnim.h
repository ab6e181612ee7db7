#pragma once
// Clip buttons along the bottom of the screen: each cross-fades the object's clip animation to
// one clip, which goes back to the idle clip when it has played once.
#include <string>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainAnim : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainAnim>& t);

    std::string animIdle;            // clip names of the Animation on this object
    std::vector<std::string> anims;

    void balikIdle();
    // What a press on the button of clip i does; public for scripts and tests.
    void PlayClip(int i);

    void OnGUI(platform::Gui& gui) override;
};
