#pragma once
// The VR T-rex's ambient animation: whenever its clip has run out, picks at random between a
// slow cross-fade to the roar, to the idle, or nothing this frame. Every other clip player under
// this object (the skeleton model beside the skin) follows the same choice.
#include <string>
#include <vector>

#include "platform/animation/Animation.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class trex_anim : public platform::Component {
public:
    static void Describe(platform::TypeInfo<trex_anim>& t);
    static constexpr float kFade = 5;

    // The clips to draw from; index 1 means the roar, 0 the idle.
    std::vector<std::string> anims;
    platform::Ref<platform::Animation> anim;

    void Update() override;

private:
    void CrossFadeAll(const std::string& clip);
};
