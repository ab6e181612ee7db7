#pragma once
// Overrides the layout sizes of its object (values below 0 leave them to the other components),
// or takes the object out of its parent's layout group.
#include "platform/core/Component.h"
#include "platform/ui/LayoutInterfaces.h"

namespace platform {

template <class T> class TypeInfo;

class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
public:
    static void Describe(TypeInfo<LayoutElement>& t);

    bool ignoreLayoutValue = false;
    float minWidthValue = -1, minHeightValue = -1;
    float preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;
    int priority = 1;

    bool ignoreLayout() const override { return ignoreLayoutValue; }
    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }
};

}  // namespace platform
