/*
 * Changes scenes at once or in the background and drives a label, a slider and a panel meanwhile.
 * The overloads that take a name resolve it to a build index first. A background load starts in
 * LoadSceneAsync, whose routine stores the operation; LateUpdate then polls that operation, copies
 * its progress and hides the panel at the end.
 */
#include "foundation/TransitionController.h"

#include "platform/core/Engine.h"
#include "platform/log/Log.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace TesselKit {

void TransitionController::Describe(platform::TypeInfo<TransitionController>& t) {
    t.Base<MonoSingleton<TransitionController>>()
        .Field("loadScenePanel", &TransitionController::loadScenePanel)
        .Field("loadingText", &TransitionController::loadingText)
        .Field("progressSlider", &TransitionController::progressSlider)
        .Field("loadingProgress", &TransitionController::loadingProgress)
        .Field("isAsyncLoading", &TransitionController::isAsyncLoading)
        .Method("HideLoadingPanel", &TransitionController::HideLoadingPanel);
}

int TransitionController::BuildIndexOf(const std::string& sceneName) {
    const platform::SceneEntry* e = platform::Engine::Current().scenes().Entry(sceneName);
    if (!e) {
        platform::Log::Error("Scene \"" + sceneName + "\" cannot be loaded: it is not in the scene index");
        return -1;
    }
    return e->buildIndex;
}

void TransitionController::SetLabel(const std::string& text) {
    if (platform::Text* label = loadingText.get()) {
        label->text = text;
        label->SetAllDirty();
    }
}

void TransitionController::ShowSlider(bool shown) {
    if (platform::Slider* slider = progressSlider.get()) slider->gameObject().SetActive(shown);
}

void TransitionController::LoadScene(int sceneIndex, const std::string& text) {
    SetLabel(text);
    ShowSlider(false);
    platform::Engine::Current().scenes().LoadScene(sceneIndex, 0);
    HideLoadingPanel();
}

void TransitionController::LoadScene(const std::string& sceneName, const std::string& text) {
    const int index = BuildIndexOf(sceneName);
    // 0 is a valid index, so only the -1 of an unknown name is turned away; the label and panel
    // then stay as they are.
    if (index >= 0) LoadScene(index, text);
}

void TransitionController::LoadSceneAsync(int sceneIndex, const std::string& text) {
    // Clears what the previous load left, so the slider does not open at its last value.
    loadingProgress = 0;
    if (platform::Slider* slider = progressSlider.get()) slider->SetValue(0);
    SetLabel(text);
    ShowSlider(true);
    // Raised before the routine starts, because LoadAsync lowers it when it gets no operation and
    // raising it afterwards could undo that.
    isAsyncLoading = true;
    StartRoutine(LoadAsync(sceneIndex));
}

void TransitionController::LoadSceneAsync(const std::string& sceneName, const std::string& text) {
    const int index = BuildIndexOf(sceneName);
    if (index >= 0) LoadSceneAsync(index, text);
}

platform::Routine TransitionController::LoadAsync(int sceneIndex) {
    asyncOperation = platform::Engine::Current().scenes().LoadSceneAsync(sceneIndex, 0);
    if (!asyncOperation) {
        // Not in the index (already logged): nothing will load, so stop waiting for it.
        isAsyncLoading = false;
        co_return;
    }
    // The wait holds its own reference, so a later load that replaces asyncOperation does not
    // change what this routine waits for.
    auto op = asyncOperation;
    co_await platform::Until([op] { return op->isDone(); });
}

void TransitionController::HideLoadingPanel() {
    if (platform::SceneObject* panel = loadScenePanel.get()) panel->SetActive(false);
}

void TransitionController::LateUpdate() {
    // A finished operation stays in asyncOperation, so the flag is what tells that a load is still
    // being followed.
    if (!isAsyncLoading || !asyncOperation) return;
    loadingProgress = asyncOperation->progress();
    if (platform::Slider* slider = progressSlider.get()) slider->SetValue(loadingProgress);
    // Tested after the copy, so the slider gets the final value before the panel goes.
    if (asyncOperation->isDone()) {
        isAsyncLoading = false;
        HideLoadingPanel();
    }
}

}  // namespace TesselKit
