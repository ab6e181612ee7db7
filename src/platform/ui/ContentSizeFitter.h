#pragma once
// Sizes its own rect to the minimum or preferred size of its content (a layout group or a label).
#include "platform/core/Component.h"
#include "platform/ui/LayoutInterfaces.h"

namespace platform {

template <class T> class TypeInfo;

class ContentSizeFitter : public Component, public ILayoutSelfController {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    static void Describe(TypeInfo<ContentSizeFitter>& t);

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

private:
    void HandleAxis(int axis);
};

}  // namespace platform
