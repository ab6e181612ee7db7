#pragma once
// The skeleton button: swaps the selected dinosaur's skin model for its skeleton and back.
// Shows itself only for a dinosaur that has both models.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class smFllow;

class btn_skeleton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_skeleton>& t);

    platform::Ref<platform::SceneObject> skele, body;  // the selected dinosaur's; either may be unset
    platform::Ref<platform::SceneObject> gBSkele;      // the skeleton button's object
    platform::Ref<platform::SceneObject> tempDrve;     // the drive control's object
    platform::Ref<smFllow> sMFollow;

    void bSkele();
    // The floating buttons snap back to the dinosaur.
    void ForceRefresh();

    void LateUpdate() override;
};
