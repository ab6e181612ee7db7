#pragma once
// A size zone: a trigger volume tagged "icr1" or "icr2" that steps the tag of objects passing
// through ("icr0" <-> "icr1" <-> "icr2") and sets the grow or shrink bools of their controllers.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class magSize : public platform::Component {
public:
    static void Describe(platform::TypeInfo<magSize>& t);

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

private:
    void Pass(platform::Collider& other, bool entering);
};
