#pragma once
// The framework's scene changer with a loading panel and progress bar. A self-making singleton
// (template !TesselKit/Prefab/TransitionController); it survives scene loads, so its panel stays
// on screen across the change and is hidden once the new scene has loaded.
#include <memory>
#include <string>

#include "foundation/MonoSingleton.h"
#include "platform/core/SceneManager.h"

namespace platform {
class Slider;
class Text;
}  // namespace platform

namespace TesselKit {

class TransitionController : public MonoSingleton<TransitionController> {
public:
    static void Describe(platform::TypeInfo<TransitionController>& t);

    platform::Ref<platform::SceneObject> loadScenePanel;
    platform::Ref<platform::Text> loadingText;
    platform::Ref<platform::Slider> progressSlider;
    std::shared_ptr<platform::SceneLoadOperation> asyncOperation;
    float loadingProgress = 0;
    bool isAsyncLoading = false;

    // Immediate load (mode 0): never shows the progress slider; hides the panel.
    void LoadScene(int sceneIndex, const std::string& text = "");
    void LoadScene(const std::string& sceneName, const std::string& text = "");
    // Asynchronous load with progress in the slider; the panel is hidden once it is done.
    void LoadSceneAsync(int sceneIndex, const std::string& text = "");
    void LoadSceneAsync(const std::string& sceneName, const std::string& text = "");
    void HideLoadingPanel();

    // Copies the running load's progress; hides the panel when it is done.
    void LateUpdate() override;

private:
    platform::Routine LoadAsync(int sceneIndex);
    void SetLabel(const std::string& text);
    void ShowSlider(bool shown);
    // -1 with an error line when the name is not in the scene index.
    static int BuildIndexOf(const std::string& sceneName);
};

}  // namespace TesselKit
