/*
 * Moves a content rectangle behind a view in answer to drags, scroll events, velocity and
 * normalised positions. The input handlers set the content's anchored position directly, while
 * LateUpdate adds spring and inertia, measures the drag speed and raises onValueChanged. All of
 * them work from viewBounds_ and contentBounds_, both in the view's local space, which
 * UpdateBounds must refresh before CalculateOffset is asked how far the content has strayed. A
 * drag leaves its speed in velocity_, and LateUpdate carries on from there after the release.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace platform {

void ScrollRect::Describe(TypeInfo<ScrollRect>& t) {
    t.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Field("onValueChanged", &ScrollRect::onValueChanged);
}

// Null when no viewport is set and this object has a plain Transform instead of a RectTransform.
RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(&transform());
}

ScrollRect::Bounds ScrollRect::ContentBoundsInView() const {
    RectTransform* view = viewRect();
    RectTransform* c = content.get();
    Bounds b{Vector2::zero, Vector2::zero};
    if (!view || !c) return b;
    const auto corners = c->GetWorldCorners();
    // The matrix comes from Transform, so the view's own chain must be synced before it is read.
    view->SyncChain();
    const Matrix4x4 toView = view->worldToLocalMatrix();
    b.min = Vector2(Mathf::Infinity, Mathf::Infinity);
    b.max = Vector2(-Mathf::Infinity, -Mathf::Infinity);
    // Taking the bounds of all four corners keeps the result axis-aligned in the view even when
    // the content is rotated or scaled.
    for (const Vector3& w : corners) {
        const Vector2 p(toView.MultiplyPoint3x4(w));
        b.min = Vector2::Min(b.min, p);
        b.max = Vector2::Max(b.max, p);
    }
    return b;
}

void ScrollRect::UpdateBounds() const {
    RectTransform* view = viewRect();
    if (!view) return;
    const Rect vr = view->rect();
    viewBounds_ = Bounds{vr.min(), vr.max()};
    contentBounds_ = ContentBoundsInView();
    RectTransform* c = content.get();
    if (!c) return;
    // Content smaller than the view is treated as view-sized, placed by its pivot.
    Vector2 size = contentBounds_.size();
    // The padding keeps the edge the pivot names in place. With a view of 100, content of 60 and
    // pivot 0, the excess is 40, the centre moves by +20 and the size becomes 100, so the lower
    // edge stays where it was.
    Vector2 pos = contentBounds_.center();
    const Vector2 pivot = c->pivot();
    const Vector2 excess = viewBounds_.size() - size;
    for (int a = 0; a < 2; ++a) {
        if (excess[a] > 0) {
            pos[a] -= excess[a] * (pivot[a] - 0.5f);
            size[a] = viewBounds_.size()[a];
        }
    }
    contentBounds_ = Bounds{pos - size * 0.5f, pos + size * 0.5f};
}

// Returns the correction that closes a gap between content and view if the content were first
// moved by delta; zero means it is within bounds. With a view from 0 to 100 and content from 20 to
// 220, minOffset is -20, so x is -20. The 0.001 tolerance keeps rounding errors from counting as a
// gap.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    const Vector2 min = contentBounds_.min + delta;
    const Vector2 max = contentBounds_.max + delta;
    if (horizontal) {
        const float maxOffset = viewBounds_.max.x - max.x;
        const float minOffset = viewBounds_.min.x - min.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        const float maxOffset = viewBounds_.max.y - max.y;
        const float minOffset = viewBounds_.min.y - min.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

// Turns an overshoot into a smaller one that grows ever more slowly and stays below viewSize. In a
// view of 100, an overshoot of 100 gives (1 - 1 / 1.55) * 100, about 35.5. The sign is kept.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

// An axis that is switched off keeps its current value, so callers may pass a full position
// without checking the flags.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) {
        c->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    // A press stops content that is still coasting, even if no drag follows.
    velocity_ = Vector2::zero;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    // The conversion leaves its output untouched on failure, so the start point falls back to
    // zero.
    pointerStartLocal_ = Vector2::zero;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, e.pressEventCamera(), pointerStartLocal_);
    contentStartPosition_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*viewRect(), e.position, e.pressEventCamera(), local)) return;
    UpdateBounds();
    // Measured from the start of the drag, not from the last event, so the rubber reduction is not
    // compounded from one event to the next.
    Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
    // Past the bounds, an elastic view gives less and less.
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    // This puts the content exactly on the bound, which is where a clamped view stops. An elastic
    // view then gets the reduced overshoot back, as the offset points opposite to the overshoot.
    position += offset;
    if (movementType == MovementType::Elastic) {
        const Vector2 viewSize = viewBounds_.size();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    Vector2 delta = e.scrollDelta;
    // Scroll deltas count down as positive; content moves the other way.
    delta.y *= -1;
    // With a single axis enabled, the larger component drives it, so a sideways scroll still moves
    // a vertical list.
    if (vertical && !horizontal) {
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    if (e.IsScrolling()) scrolling_ = true;
    Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Only a clamped view is limited here; an elastic one may overshoot and is pulled back by
    // LateUpdate.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnDisable() {
    // A drag cut off by disabling must not count as still running when the component is enabled
    // again.
    dragging_ = scrolling_ = false;
    velocity_ = Vector2::zero;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    // Unscaled time keeps the view moving while the game's time scale is zero.
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2::zero);
    if (dt > 0 && !dragging_ && (offset != Vector2::zero || velocity_ != Vector2::zero)) {
        Vector2 position = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity_[a];
                // Scroll input since the last pass makes the spring three times slower, so it
                // pulls less against the user.
                const float smoothTime = scrolling_ ? elasticity * 3 : elasticity;
                position[a] = Mathf::SmoothDamp(position[a], position[a] + offset[a], speed, smoothTime, Mathf::Infinity, dt);
                if (std::abs(speed) < 1) speed = 0;
                velocity_[a] = speed;
            } else if (inertia) {
                // Raising the rate to dt makes the decay independent of the frame rate: at 0.135,
                // a speed of 1000 falls to about 367 after half a second. Speeds below 1 are cut
                // to zero, or the motion would never quite end.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[a]) < 1) velocity_[a] = 0;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            position += CalculateOffset(position - c->anchoredPosition());
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
        // Smoothing evens out jerky pointer input: with dt 0.02, a jump from rest to 1000 gives
        // 200. Holding the pointer still lets the speed fade, so a release after a pause does not
        // fling the content.
        velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10);
    }
    // Bounds are compared as well as position, so resizing the view or the content also raises the
    // event.
    const bool changed = !hasPrev_ || viewBounds_.min != prevViewBounds_.min || viewBounds_.max != prevViewBounds_.max ||
                         contentBounds_.min != prevContentBounds_.min || contentBounds_.max != prevContentBounds_.max ||
                         c->anchoredPosition() != prevPosition_;
    if (changed) {
        UpdateBounds();
        // The previous values are stored before the event is raised, so a listener that moves the
        // content is noticed in the next pass. The first pass only records them.
        prevPosition_ = c->anchoredPosition();
        prevViewBounds_ = viewBounds_;
        prevContentBounds_ = contentBounds_;
        if (hasPrev_) onValueChanged.Invoke(normalizedPosition());
        hasPrev_ = true;
    }
    scrolling_ = false;
}

// The share of the hidden length that lies before the view. With a view from 0 to 100 and content
// from -50 to 250, it is 50 / 200 = 0.25. If nothing is hidden there is no length to divide by,
// and the result is 0 or 1.
float ScrollRect::Normalized(int axis) const {
    UpdateBounds();
    const float contentSize = contentBounds_.size()[axis], viewSize = viewBounds_.size()[axis];
    if (contentSize <= viewSize) return viewBounds_.min[axis] > contentBounds_.min[axis] ? 1.f : 0.f;
    return (viewBounds_.min[axis] - contentBounds_.min[axis]) / (contentSize - viewSize);
}

void ScrollRect::SetNormalized(float value, int axis) {
    RectTransform* c = content.get();
    if (!c || !std::isfinite(value)) return;
    UpdateBounds();
    const float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // The inverse of Normalized: 0.25 with 200 hidden and the view starting at 0 puts the
    // content's lower edge at -50.
    const float targetMin = viewBounds_.min[axis] - value * hidden;
    Vector2 position = c->anchoredPosition();
    const float next = position[axis] + targetMin - contentBounds_.min[axis];
    if (std::abs(next - position[axis]) > 0.01f) {
        position[axis] = next;
        c->SetAnchoredPosition(position);
        // Left-over speed would carry the content away from the requested position.
        velocity_[axis] = 0;
        UpdateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() const { return Vector2(Normalized(0), Normalized(1)); }
void ScrollRect::SetNormalizedPosition(Vector2 v) {
    SetNormalized(v.x, 0);
    SetNormalized(v.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() const { return Normalized(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
float ScrollRect::verticalNormalizedPosition() const { return Normalized(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

}  // namespace platform
