/*
 * Keeps the strip of item buttons and the object viewer in step. Start measures the layout and
 * computes the button centres once; the end of a drag turns the strip's offset into the nearest
 * index and asks the viewer to select it. The viewer's event then comes back to SnapToSelected,
 * which slides the strip, so a drag and a button press end in the same movement.
 */
#include "library/LibraryItemContainer.h"

#include <charconv>
#include <string>

#include "library/ObjectViewerController.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "ui/Slides/TweenController.h"

using platform::Log;

namespace {
// The shortest text that reads back as the same number ("12.5", "-100").
std::string Shortest(float v) {
    // Negative zero compares equal to zero, so this replaces it with a plain 0.
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("nan");
}
}  // namespace

void LibraryItemContainer::Describe(platform::TypeInfo<LibraryItemContainer>& t) {
    t.Field("itemPrefab", &LibraryItemContainer::itemPrefab)
        .Field("scrollRect", &LibraryItemContainer::scrollRect)
        .Field("layout", &LibraryItemContainer::layout)
        .Field("buttonWidth", &LibraryItemContainer::buttonWidth)
        .Field("spacing", &LibraryItemContainer::spacing)
        .Field("buttonPosition", &LibraryItemContainer::buttonPosition)
        .Field("content", &LibraryItemContainer::content)
        .Method("SnapToSelected", &LibraryItemContainer::SnapToSelected);
}

std::vector<float> LibraryItemContainer::ButtonPositions(float width, float gap, int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        const float f = static_cast<float>(i);
        // Half a width leads to the first centre, then one width plus one gap per button: width
        // 100 and gap 10 give 50, 160, 270.
        out.push_back(width * 0.5f + width * f + gap * f);
    }
    return out;
}

int LibraryItemContainer::NearestIndex(float p, const std::vector<float>& positions) {
    float best = 99999;
    int result = -1;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // The strip moves left by a negative p, so a button at the origin gives p + position = 0.
        // With p = -150 and centres 50, 160, 270 the sums are -100, 10 and 120, and index 1 wins;
        // squaring drops the sign.
        const float d = p + positions[i];
        if (d * d <= best * best) {
            result = static_cast<int>(i);
            best = d;
            Log::Info("Distance is " + Shortest(d) + ". Nearest is now " + std::to_string(i));
        }
    }
    return result;
}

void LibraryItemContainer::Start() {
    if (layout) spacing = layout->spacing;
    if (itemPrefab) buttonWidth = itemPrefab->rect().width;
    if (scrollRect) content = scrollRect->content;
    const int count = content ? content->childCount() : 0;
    // Buttons added to the strip after this point have no centre here and cannot be snapped to.
    buttonPosition = ButtonPositions(buttonWidth, spacing, count);
    if (ObjectViewerController* viewer = ObjectViewerController::instance.get())
        viewer->OnObjectActivated.AddListener(this, &LibraryItemContainer::SnapToSelected);
}

void LibraryItemContainer::OnEndDrag(platform::PointerEventData&) {
    const int nearest = GetNearestButtonIndex();
    if (ObjectViewerController* viewer = ObjectViewerController::instance.get()) viewer->SelectObject(nearest);
}

int LibraryItemContainer::GetNearestButtonIndex() {
    const float p = content ? content->anchoredPosition().x : 0.f;
    Log::Info(Shortest(-p));
    return NearestIndex(p, buttonPosition);
}

void LibraryItemContainer::SnapToSelected(int selected) {
    if (selected < 0 || selected >= static_cast<int>(buttonPosition.size())) return;
    ::TweenController::DoMoveX(content.get(), -buttonPosition[static_cast<std::size_t>(selected)], 1);
}
