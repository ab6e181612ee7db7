/*
 * Registers the size overrides under the names layout code uses; the fields behind them carry
 * other names because a data member and a getter in one class cannot share a name.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/core/Reflection.h"

namespace platform {

void LayoutElement::Describe(TypeInfo<LayoutElement>& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayoutValue)
        .Field("minWidth", &LayoutElement::minWidthValue)
        .Field("minHeight", &LayoutElement::minHeightValue)
        .Field("preferredWidth", &LayoutElement::preferredWidthValue)
        .Field("preferredHeight", &LayoutElement::preferredHeightValue)
        .Field("flexibleWidth", &LayoutElement::flexibleWidthValue)
        .Field("flexibleHeight", &LayoutElement::flexibleHeightValue)
        .Field("layoutPriority", &LayoutElement::priority);
}

}  // namespace platform
