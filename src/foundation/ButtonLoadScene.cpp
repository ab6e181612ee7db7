/*
 * Looks up the current engine's scene manager at each call and passes whatever _sceneToLoad then
 * holds.
 */
#include "foundation/ButtonLoadScene.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"

void ButtonLoadScene::Describe(platform::TypeInfo<ButtonLoadScene>& t) {
    t.Field("_sceneToLoad", &ButtonLoadScene::_sceneToLoad).Method("LoadScene", &ButtonLoadScene::LoadScene);
}

void ButtonLoadScene::LoadScene() { platform::Engine::Current().scenes().LoadScene(_sceneToLoad, 0); }
