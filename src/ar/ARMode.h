#pragma once
// Puts the app in the hand-held AR view when its scene starts.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ARMode : public platform::Component {
public:
    void Start() override;
};
