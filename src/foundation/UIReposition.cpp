/*
 * Switches one element between two horizontal positions. SetPosition is subscribed to the
 * detector's event in Awake and removed in OnDestroy, so the event does not call into a destroyed
 * component.
 */
#include "foundation/UIReposition.h"

#include "platform/ui/RectTransform.h"

void UIReposition::Describe(platform::TypeInfo<UIReposition>& t) {
    t.Field("rectTransform", &UIReposition::rectTransform)
        .Field("initialPosition", &UIReposition::initialPosition)
        .Field("onNotchUsedPosition", &UIReposition::onNotchUsedPosition)
        .Field("detect", &UIReposition::detect)
        .Method("SetPosition", &UIReposition::SetPosition);
}

void UIReposition::Awake() {
    if (DeviceScreenUtility* d = detect.get()) d->OnNotchUsed.AddListener(this, &UIReposition::SetPosition);
}

void UIReposition::OnDestroy() {
    if (DeviceScreenUtility* d = detect.get()) d->OnNotchUsed.RemoveListener(this, &UIReposition::SetPosition);
}

void UIReposition::SetPosition(bool useNotch) {
    platform::RectTransform* rt = rectTransform.get();
    if (!rt) return;
    // Starts from the present position to keep Y; X is replaced, not shifted, so repeated calls
    // give the same place.
    platform::Vector2 p = rt->anchoredPosition();
    p.x = useNotch ? onNotchUsedPosition : initialPosition;
    rt->SetAnchoredPosition(p);
}
