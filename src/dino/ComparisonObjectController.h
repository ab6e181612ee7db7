#pragma once
// The reference figure of the size comparison: one of two models, shown or hidden, grown to a
// given size. A click on the figure switches the model.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventHandlers.h"

class ComparisonObjectController : public platform::Component, public platform::IPointerClickHandler {
public:
    static void Describe(platform::TypeInfo<ComparisonObjectController>& t);

    platform::Ref<platform::Transform> comparerObject;        // the figure's root
    std::vector<platform::Ref<platform::SceneObject>> models;  // [0] the default figure, [1] the other
    bool useDefaultModel = true;

    void SetActive(bool isActive);
    // Grows or shrinks the figure to `sizeMultiplier` on every axis over 1.2 s.
    void SetSize(float sizeMultiplier);
    void SwitchModel();

    void OnPointerClick(platform::PointerEventData& e) override;
    // A press on the figure's collider, released on it, counts as a click too.
    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;
    void OnDestroy() override;

private:
    bool prsd = false;
    std::shared_ptr<platform::Tween> sizing_;
};
