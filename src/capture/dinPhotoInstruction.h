#pragma once
// The photo booth's instruction overlay: hides itself 3 seconds after the first tap.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class dinPhotoInstruction : public platform::Component {
public:
    static void Describe(platform::TypeInfo<dinPhotoInstruction>& t);
    static constexpr float kHideSeconds = 3;
    void Update() override;
    void Hide();
};
