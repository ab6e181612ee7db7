#pragma once
// A collider button that tips a set of objects over by a quarter turn and back.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_Rot90 : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_Rot90>& t);

    std::vector<platform::Ref<platform::Transform>> objs;
    bool rotd = false;
    bool prsd = false;

    void Start() override { rotd = false; }
    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;
};
