#pragma once
// The one way the app's code changes scenes. Mode 0 replaces every loaded scene, any other mode
// adds. The asynchronous forms hold the new scene back while an AR/VR switch is running.
#include <functional>
#include <string>

#include "platform/core/Routine.h"

namespace platform {
class Component;
class Scene;
}  // namespace platform

class SceneLoader {
public:
    // Returns at once; the change happens at the end of the frame. An unknown name logs an error.
    static void LoadScene(const std::string& sceneName, int mode = 0);

    // A routine for the caller to start on one of its components: begins the load with activation
    // held back, then allows it in the first frame (the same one included) in which the load is
    // done or no AR/VR switch is running. It does not wait for the activation itself.
    static platform::Routine LoadSceneAsync(std::string sceneName, int mode = 0);
    // The same; when the wait ends and both are given, runs `preAction` as a routine on `mono` and
    // waits for it before allowing activation.
    static platform::Routine LoadSceneAsync(std::string sceneName, int mode, std::function<platform::Routine()> preAction,
                                            platform::Component* mono);

    static platform::Scene* GetActiveScene();

    // True while an AR/VR switch routine runs (mainXRSettings.switchTracker is set). The XR mode
    // switching installs it; until then no switch ever runs.
    static inline std::function<bool()> isSwitchRunning;
};
