#include "dino/ComparisonObjectController.h"

#include "platform/core/SceneObject.h"
#include "platform/tween/Ease.h"

void ComparisonObjectController::Describe(platform::TypeInfo<ComparisonObjectController>& t) {
    t.Field("comparerObject", &ComparisonObjectController::comparerObject)
        .Field("models", &ComparisonObjectController::models)
        .Field("useDefaultModel", &ComparisonObjectController::useDefaultModel)
        .Method("SetActive", &ComparisonObjectController::SetActive)
        .Method("SetSize", &ComparisonObjectController::SetSize)
        .Method("SwitchModel", &ComparisonObjectController::SwitchModel);
}

namespace {

platform::SceneObject* Model(const std::vector<platform::Ref<platform::SceneObject>>& models, std::size_t i) {
    return i < models.size() ? models[i].get() : nullptr;
}

}  // namespace

void ComparisonObjectController::SetActive(bool isActive) {
    platform::SceneObject* wanted = Model(models, useDefaultModel ? 0 : 1);
    if (wanted && wanted->activeSelf() == isActive) return;
    if (platform::SceneObject* m = Model(models, 0)) m->SetActive(isActive && useDefaultModel);
    if (platform::SceneObject* m = Model(models, 1)) m->SetActive(isActive && !useDefaultModel);
}

void ComparisonObjectController::SwitchModel() {
    useDefaultModel = !useDefaultModel;
    SetActive(true);
}

void ComparisonObjectController::SetSize(float sizeMultiplier) {
    if (!comparerObject) return;
    if (sizing_) sizing_->Kill();
    platform::Ref<platform::Transform> target = comparerObject;
    sizing_ = platform::Tweens::To<platform::Vector3>(
        [target] { return target ? target->localScale() : platform::Vector3::one; },
        [target](const platform::Vector3& s) {
            if (target) target->SetLocalScale(s);
        },
        platform::Vector3(sizeMultiplier, sizeMultiplier, sizeMultiplier), 1.2f);
    sizing_->SetEase(platform::Ease::OutSine).SetTarget(comparerObject.get());
}

void ComparisonObjectController::OnPointerClick(platform::PointerEventData&) { SwitchModel(); }

void ComparisonObjectController::OnRelease() {
    if (!prsd) return;
    prsd = false;
    SwitchModel();
}

void ComparisonObjectController::OnDestroy() {
    if (sizing_) sizing_->Kill();
}
