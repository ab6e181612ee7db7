#pragma once
// The tool entries of the AR scene's menu: language, rotate the dinosaurs by 90 degrees, the
// swap-camera flag, and the support link.
#include <vector>

#include "ar/ImageTargetDinoData.h"
#include "ar/mainFeatures.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainTools : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainTools>& t);

    // The front-camera flag (shared with the headset entry, which clears it).
    static inline bool& fCam = menuFrontCameraFlag;

    bool rotd = false;
    platform::Ref<platform::SceneObject> Flags;
    std::vector<platform::Ref<platform::SceneObject>> UnlockedObjs;
    std::vector<platform::Ref<ImageTargetDinoData>> objs;

    void Start() override { fCam = false; }

    void bLang();
    void bSwapCamera() { fCam = !fCam; }
    void bRotate();
    void FirebaseSelectMenuGetSupport();
    // Reports the support entry and opens the support page (setting support.url).
    void bSupport();
};
