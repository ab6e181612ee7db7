#pragma once
// The drive button: switches drive mode, in which the selected dinosaur walks where the
// on-screen joystick points.
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"

class smFllow;

class btn_drive : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_drive>& t);

    std::vector<platform::Ref<platform::Image>> iBtns;  // the joystick's images, enabled in drive mode
    platform::Ref<platform::SceneObject> menu;           // hidden in drive mode
    platform::Ref<platform::SceneObject> dStart, dStop;  // the button's two faces
    platform::Ref<platform::SceneObject> gSCMode;        // while shown, the menu stays hidden after driving
    platform::Ref<platform::Animator> anim;              // the selected dinosaur's, set on selection
    platform::Ref<smFllow> sMFollow;
    bool prsd = false;

    static inline bool onDrive = false;
    static inline std::string curDin;  // the driven dinosaur's card object, "" when not driving

    void ToggleDriveMode();
    void DriveMode();
    void NormalMode();
    // Ends drive mode only while it is on (leaves the menu alone otherwise).
    void EndDrive();

    void Awake() override;
};
