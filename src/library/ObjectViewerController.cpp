/*
 * Swaps the model on the pivot over several frames and then announces the index. SelectObject
 * checks the index and starts a routine, which puts the old model away under this object, waits,
 * places the new one on the pivot and raises OnObjectActivated. Listeners therefore hear of a
 * selection after the swap, not during the call to SelectObject.
 */
#include "library/ObjectViewerController.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

using platform::Vector3;

void ObjectViewerController::Describe(platform::TypeInfo<ObjectViewerController>& t) {
    t.Field("objectList", &ObjectViewerController::objectList)
        .Field("viewerPivot", &ObjectViewerController::viewerPivot)
        .Field("viewObject", &ObjectViewerController::viewObject)
        .Field("OnObjectActivated", &ObjectViewerController::OnObjectActivated)
        .Method("SelectObject", &ObjectViewerController::SelectObject);
}

void ObjectViewerController::Awake() {
    if (!instance) instance = this;
}

void ObjectViewerController::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

void ObjectViewerController::SelectObject(int index) {
    if (index < 0 || index >= static_cast<int>(objectList.size()) || !objectList[static_cast<std::size_t>(index)]) {
        platform::Log::Warning("ObjectViewerController: no object at index " + std::to_string(index));
        return;
    }
    StartRoutine(OnSelectObject(index));
}

platform::Routine ObjectViewerController::OnSelectObject(int index) {
    // The component can be destroyed while the routine waits; this reference lets the code below
    // notice that before it touches a member.
    platform::Ref<ObjectViewerController> self(this);
    co_await ReturnPreviousObject();
    co_await platform::NextFrame();
    if (!self) co_return;
    // The model may have gone while the previous one was put away.
    if (index < static_cast<int>(objectList.size()))
        if (platform::SceneObject* go = objectList[static_cast<std::size_t>(index)].get()) SetSelectedObject(go);
    // Raised even when the model has gone in the meantime, so the panel and the strip still follow
    // the selection.
    OnObjectActivated.Invoke(index);
}

platform::Routine ObjectViewerController::ReturnPreviousObject() {
    if (platform::SceneObject* shown = viewObject.get()) {
        // Reset while the old model is still a child of the pivot, so a zoom left on the pivot
        // does not go along with it.
        if (viewerPivot) viewerPivot->SetLocalScale(Vector3(1, 1, 1));
        shown->transform().SetParent(&transform(), true);
        shown->SetActive(false);
        co_await platform::NextFrame();
    }
}

void ObjectViewerController::SetSelectedObject(platform::SceneObject* go) {
    viewObject = go;
    if (!go) return;
    if (viewerPivot) {
        go->transform().SetParent(viewerPivot.get(), true);
        viewerPivot->SetLocalRotation(platform::Quaternion());
    }
    // Set after the change of parent, because these angles are relative to the parent.
    go->transform().SetLocalEulerAngles(Vector3(0, 90, 0));
    go->SetActive(true);
}
