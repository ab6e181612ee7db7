#pragma once
// The AR scene's feature menu: the headset entry, the VR scene entries, and the app-wide flag of
// the headset AR view.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

// The menu tools' front-camera flag (mainTools::fCam refers to it); the headset entry clears it.
inline bool menuFrontCameraFlag = false;

class mainFeatures : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainFeatures>& t);

    // True while the app shows the headset AR view.
    static inline bool onARVR = false;

    platform::Ref<platform::SceneObject> gARVR;

    void Start() override;

    void bARVR();
    void bSWSC(std::string s);
    void bSWSCunlckd(std::string s);
};
