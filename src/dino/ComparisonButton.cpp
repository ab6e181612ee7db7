#include "dino/ComparisonButton.h"

#include "platform/core/SceneObject.h"

void ComparisonButton::Describe(platform::TypeInfo<ComparisonButton>& t) {
    t.Base<TesselKit::ButtonToggler>()
        .Field("comparer", &ComparisonButton::comparer)
        .Field("activeIndicator", &ComparisonButton::activeIndicator);
}

void ComparisonButton::OnSetActive(bool isActive) {
    if (activeIndicator) activeIndicator->SetActive(isActive);
    if (comparer) comparer->SetActive(isActive);
}
