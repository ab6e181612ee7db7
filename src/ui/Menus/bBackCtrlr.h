#pragma once
// The back key (Escape) of a scene: goes back to `scName`, added to the open scenes (leaving a VR
// scene) or replacing them (leaving the headset view).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

enum class backMode { SWSC = 0, ARVR = 1 };

class bBackCtrlr : public platform::Component {
public:
    static void Describe(platform::TypeInfo<bBackCtrlr>& t);

    backMode bMode = backMode::SWSC;
    std::string scName;

    void Update() override;
    void bBackSWSC();
    void bBackARVR();
    void LoadScene();
};
