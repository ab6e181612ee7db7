/*
 * Turns weighted clip samples into values written to scene objects. Bind maps each curve to a
 * slot, one per object and property, so clips that drive the same property meet in the same slot.
 * Within a frame, Add gathers weighted sums for one layer, EndLayer averages them and lays the
 * result over that of earlier layers, and Apply writes the touched slots and resets them. Bindings
 * hold slot indices, so they lose their meaning once Clear empties the slots.
 */
#include "platform/animation/AnimationMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {
namespace {

// Coverage from here up counts as full, so that rounding in summed weights leaves no trace of the
// old value.
constexpr float kFull = 0.9999f;

// With coverage 0.25, a current 10 and a target of 20 give 12.5.
float Blend(float current, float target, float coverage) {
    return coverage >= kFull ? target : current + (target - current) * coverage;
}

}  // namespace

AnimationMixer::Binding AnimationMixer::Bind(const std::shared_ptr<AnimationClip>& clip, SceneObject& root) {
    Binding b;
    b.clip = clip;
    b.root = &root;
    if (!clip) return b;
    b.slots.reserve(clip->curves.size());
    for (const AnimationCurve& c : clip->curves) {
        SceneObject* target = c.path.empty() ? &root : root.FindChild(c.path);
        if (!target) {
            // Several curves often share a path, so each missing path is listed once.
            if (std::find(b.missing.begin(), b.missing.end(), c.path) == b.missing.end()) b.missing.push_back(c.path);
            // The slots stay parallel to the clip's curves because Add pairs them by index; a
            // curve without an object still needs its entry.
            b.slots.push_back(-1);
            continue;
        }
        b.slots.push_back(SlotFor(*target, c.property));
    }
    return b;
}

// Finds or makes the slot for this object and property. The linear search is paid when binding,
// not per frame.
int AnimationMixer::SlotFor(SceneObject& target, AnimatedProperty property) {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].property == property && slots_[i].target.get() == &target) return static_cast<int>(i);
    Slot s;
    s.target = &target;
    s.property = property;
    s.width = AnimationCurve::WidthOf(property);
    slots_.push_back(s);
    return static_cast<int>(slots_.size() - 1);
}

void AnimationMixer::Clear() {
    slots_.clear();
    touched_.clear();
}

void AnimationMixer::BeginLayer() {
    // Slots touched by earlier layers are in this list too; their sums must not leak into the new
    // layer.
    for (int i : touched_) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        std::fill(std::begin(s.layerSum), std::end(s.layerSum), 0.f);
        std::fill(std::begin(s.layerWeight), std::end(s.layerWeight), 0.f);
    }
}

// Weights are summed per component, since one curve may key the whole value and another only one
// component of it. A weight that is zero, negative or not a number adds nothing.
void AnimationMixer::Add(const Binding& binding, float clipTime, float weight) {
    if (!binding.clip || !(weight > 0)) return;
    const auto& curves = binding.clip->curves;
    float v[4];
    for (std::size_t i = 0; i < curves.size() && i < binding.slots.size(); ++i) {
        const int index = binding.slots[i];
        if (index < 0 || static_cast<std::size_t>(index) >= slots_.size()) continue;
        Slot& s = slots_[static_cast<std::size_t>(index)];
        const AnimationCurve& c = curves[i];
        c.Sample(clipTime, v);
        if (!s.touched) {
            s.touched = true;
            touched_.push_back(index);
        }
        if (c.component < 0) {
            // Quaternions q and -q are the same turn: add them on the same side.
            if (s.property == AnimatedProperty::LocalRotation && c.width == 4 && s.layerWeight[0] > 0) {
                const float dot = v[0] * s.layerSum[0] + v[1] * s.layerSum[1] + v[2] * s.layerSum[2] + v[3] * s.layerSum[3];
                if (dot < 0)
                    for (float& x : v) x = -x;
            }
            for (int k = 0; k < c.width && k < 4; ++k) {
                s.layerSum[k] += v[k] * weight;
                s.layerWeight[k] += weight;
            }
        } else if (c.component < 4) {
            s.layerSum[c.component] += v[0] * weight;
            s.layerWeight[c.component] += weight;
        }
    }
}

// Two clips with value 0 at weight 0.25 and value 4 at weight 0.75 average to 3. With a layer
// weight of 0.5 over an earlier, fully covered 1, the slot ends at 1 + (3 - 1) * 0.5 = 2.
void AnimationMixer::EndLayer(float layerWeight) {
    layerWeight = std::clamp(layerWeight, 0.f, 1.f);
    for (int i : touched_) {
        Slot& s = slots_[static_cast<std::size_t>(i)];
        // The sign is matched to the earlier layers' result as well, or the blend below would pass
        // through values near zero.
        if (s.property == AnimatedProperty::LocalRotation && s.layerWeight[0] > 0 && s.coverage[0] > 0) {
            const float dot = s.layerSum[0] * s.value[0] + s.layerSum[1] * s.value[1] + s.layerSum[2] * s.value[2] +
                              s.layerSum[3] * s.value[3];
            if (dot < 0)
                for (float& x : s.layerSum) x = -x;
        }
        for (int k = 0; k < s.width; ++k) {
            if (!(s.layerWeight[k] > 0)) continue;
            const float v = s.layerSum[k] / s.layerWeight[k];
            // Weights that sum to more than 1 count as 1. A smaller sum leaves the rest to earlier
            // layers or to the object's present value.
            const float c = std::min(s.layerWeight[k], 1.f) * layerWeight;
            if (s.coverage[k] == 0) {
                s.value[k] = v;
                s.coverage[k] = c;
            } else {
                s.value[k] += (v - s.value[k]) * c;
                // Coverage approaches 1 without passing it: 0.5 followed by 0.5 gives 0.75.
                s.coverage[k] += (1 - s.coverage[k]) * c;
            }
        }
        std::fill(std::begin(s.layerSum), std::end(s.layerSum), 0.f);
        std::fill(std::begin(s.layerWeight), std::end(s.layerWeight), 0.f);
    }
}

void AnimationMixer::Apply() {
    // Writing may switch objects on or off, which may reach other players: work on a copy.
    std::vector<int> touched;
    touched.swap(touched_);
    for (int i : touched) {
        if (static_cast<std::size_t>(i) >= slots_.size()) continue;
        Slot& s = slots_[static_cast<std::size_t>(i)];
        // The slot is copied and reset before the write, because the write may come back into this
        // mixer and change the slots. The reference is not used afterwards.
        Slot copy = s;
        s.touched = false;
        std::fill(std::begin(s.value), std::end(s.value), 0.f);
        std::fill(std::begin(s.coverage), std::end(s.coverage), 0.f);
        Write(copy);
    }
}

void AnimationMixer::Write(const Slot& s) {
    SceneObject* o = s.target.get();
    if (!o) return;
    Transform& t = o->transform();
    auto blend3 = [&](Vector3 cur) {
        for (int k = 0; k < 3; ++k)
            if (s.coverage[k] > 0) cur[k] = Blend(cur[k], s.value[k], s.coverage[k]);
        return cur;
    };
    switch (s.property) {
        case AnimatedProperty::LocalPosition: t.SetLocalPosition(blend3(t.localPosition())); break;
        case AnimatedProperty::LocalScale: t.SetLocalScale(blend3(t.localScale())); break;
        case AnimatedProperty::LocalEulerAngles: t.SetLocalEulerAngles(blend3(t.localEulerAngles())); break;
        case AnimatedProperty::LocalRotation: {
            const Quaternion cur = t.localRotation();
            // Only a rotation covered in all four components can be normalized and slerped;
            // otherwise the keyed components are blended one by one into the current rotation.
            const bool whole = s.coverage[0] > 0 && s.coverage[1] > 0 && s.coverage[2] > 0 && s.coverage[3] > 0;
            if (whole) {
                Quaternion q(s.value[0], s.value[1], s.value[2], s.value[3]);
                q = q.normalized();
                t.SetLocalRotation(s.coverage[0] >= kFull ? q : Quaternion::Slerp(cur, q, s.coverage[0]));
            } else {
                Quaternion q = cur;
                for (int k = 0; k < 4; ++k)
                    if (s.coverage[k] > 0) q[k] = Blend(q[k], s.value[k], s.coverage[k]);
                t.SetLocalRotation(q);
            }
            break;
        }
        case AnimatedProperty::AnchoredPosition:
        case AnimatedProperty::SizeDelta: {
            auto* rt = dynamic_cast<RectTransform*>(&t);
            // An object without a RectTransform has neither property, so the curve has no effect
            // there.
            if (!rt) break;
            const bool anchored = s.property == AnimatedProperty::AnchoredPosition;
            Vector2 cur = anchored ? rt->anchoredPosition() : rt->sizeDelta();
            if (s.coverage[0] > 0) cur.x = Blend(cur.x, s.value[0], s.coverage[0]);
            if (s.coverage[1] > 0) cur.y = Blend(cur.y, s.value[1], s.coverage[1]);
            if (anchored) rt->SetAnchoredPosition(cur);
            else rt->SetSizeDelta(cur);
            break;
        }
        case AnimatedProperty::Alpha: {
            if (auto* group = o->GetComponent<CanvasGroup>()) {
                group->alpha = Blend(group->alpha, s.value[0], s.coverage[0]);
            } else if (auto* g = o->GetComponent<Graphic>()) {
                const float a = Blend(g->color.a, s.value[0], s.coverage[0]);
                // Marks the graphic dirty only when its alpha really changes, so a held value
                // causes no repeated updates.
                if (a != g->color.a) {
                    g->color.a = a;
                    g->SetAllDirty();
                }
            }
            break;
        }
        case AnimatedProperty::Active: {
            // A flag cannot be half applied: below half coverage the object keeps its state.
            if (s.coverage[0] < 0.5f) break;
            const bool on = s.value[0] > 0.5f;
            if (o->activeSelf() != on) o->SetActive(on);
            break;
        }
    }
}

}  // namespace platform
