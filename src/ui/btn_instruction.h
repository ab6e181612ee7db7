#pragma once
// The instructions button, a collider button: shows the instructions (closing the menu) or hides
// them. The instructions are shown by the scene only the first time it starts in a run.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_instruction : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_instruction>& t);

    static inline bool awal = false;

    bool prsd = false;
    platform::Ref<platform::SceneObject> gInstruction;
    platform::Ref<platform::Transform> menu;

    void Start() override;
    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;
};
