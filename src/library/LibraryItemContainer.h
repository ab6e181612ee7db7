#pragma once
// The horizontal strip of item buttons: a drag ends by selecting the button nearest to the
// strip's origin, and every selection slides that button there.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

class LibraryItemContainer : public platform::Component, public platform::IEndDragHandler {
public:
    static void Describe(platform::TypeInfo<LibraryItemContainer>& t);

    // The template of one item button (its rect width is the button width).
    platform::Ref<platform::RectTransform> itemPrefab;
    platform::Ref<platform::ScrollRect> scrollRect;
    platform::Ref<platform::HorizontalLayoutGroup> layout;
    float buttonWidth = 0;
    float spacing = 0;
    // The centre of each button along the strip.
    std::vector<float> buttonPosition;
    platform::Ref<platform::RectTransform> content;

    void OnEndDrag(platform::PointerEventData& e) override;
    // The button nearest to the strip's origin; ties go to the later one; -1 when none lies
    // within 99999.
    int GetNearestButtonIndex();
    void SnapToSelected(int selected);
    // The button centres from the button width, the spacing and the number of buttons.
    static std::vector<float> ButtonPositions(float buttonWidth, float spacing, int count);
    static int NearestIndex(float contentX, const std::vector<float>& positions);

    void Start() override;
};
