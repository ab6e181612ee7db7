/*
 * Hands the active scene's name to the current analytics module when the component starts; without
 * an active scene the name it hands over is empty.
 */
#include "analytics/FirebaseDetectScene.h"

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"

namespace TesselKit::Analytics {

void FirebaseDetectScene::Start() {
    const platform::Scene* active = platform::Engine::Current().scenes().GetActiveScene();
    FirebaseManager::CurrentAnalytics().FirebaseSelectedScreenAnalytic(active ? active->name() : std::string());
}

}  // namespace TesselKit::Analytics
