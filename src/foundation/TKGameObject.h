#pragma once
// A component with a remembered active state. The base shows or hides its object when asked for
// a state other than the remembered one; derived components decide when the state changes.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit {

class TKGameObject : public platform::Component {
public:
    static void Describe(platform::TypeInfo<TKGameObject>& t);

    bool isActive = false;

    virtual bool IsActive() const { return isActive; }
    virtual void Toggle();
    virtual void SetActive(bool isActive);
};

}  // namespace TesselKit
