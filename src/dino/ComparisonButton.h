#pragma once
// The toggle form of the size comparison: on shows the figure and an indicator, off hides both.
#include "dino/ComparisonObjectController.h"
#include "ui/ButtonToggler.h"

class ComparisonButton : public TesselKit::ButtonToggler {
public:
    static void Describe(platform::TypeInfo<ComparisonButton>& t);

    platform::Ref<ComparisonObjectController> comparer;
    platform::Ref<platform::SceneObject> activeIndicator;

protected:
    void OnSetActive(bool isActive) override;
};
