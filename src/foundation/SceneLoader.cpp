/*
 * Passes scene changes to the current engine's scene manager. Both asynchronous forms share the
 * coroutine Load, which starts loading with activation off and turns it on as its last step.
 */
#include "foundation/SceneLoader.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"

namespace {

// With no function installed, no switch counts as running.
bool SwitchRunning() { return SceneLoader::isSwitchRunning && SceneLoader::isSwitchRunning(); }

// The arguments are taken by value because the coroutine uses them after its caller has moved on.
platform::Routine Load(std::string sceneName, int mode, std::function<platform::Routine()> preAction,
                       platform::Ref<platform::Component> mono) {
    auto op = platform::Engine::Current().scenes().LoadSceneAsync(sceneName, mode);
    if (!op) co_return;  // not in the index; the scene manager said so
    op->allowSceneActivation = false;
    while (!op->isDone() && SwitchRunning()) co_await platform::NextFrame();
    // `mono` is tested after the wait, as the component may have gone in the meantime.
    if (preAction && mono) {
        auto handle = mono->StartRoutine(preAction());
        co_await handle;
    }
    op->allowSceneActivation = true;
}

}  // namespace

void SceneLoader::LoadScene(const std::string& sceneName, int mode) {
    platform::Engine::Current().scenes().LoadScene(sceneName, mode);
}

platform::Routine SceneLoader::LoadSceneAsync(std::string sceneName, int mode) {
    return Load(std::move(sceneName), mode, nullptr, nullptr);
}

platform::Routine SceneLoader::LoadSceneAsync(std::string sceneName, int mode, std::function<platform::Routine()> preAction,
                                              platform::Component* mono) {
    return Load(std::move(sceneName), mode, std::move(preAction), mono);
}

platform::Scene* SceneLoader::GetActiveScene() { return platform::Engine::Current().scenes().GetActiveScene(); }
