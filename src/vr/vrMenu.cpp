/*
 * Shows the camera through a delayed call by name, and hands both the requested scene and the way
 * back to SceneLoader.
 */
#include "vr/vrMenu.h"

#include "foundation/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"

void vrMenu::Describe(platform::TypeInfo<vrMenu>& t) {
    t.Field("cam", &vrMenu::cam).Method("StartScene", &vrMenu::StartScene).Method("EnableCamera", &vrMenu::EnableCamera);
}

void vrMenu::Start() {
    platform::Log::Info("VRMenu Start");
    Invoke("EnableCamera", 0.5f);
}

void vrMenu::Update() {
    // Reacts to the key's release, so holding it down does not load the scene repeatedly.
    if (platform::Input::GetKeyUp(platform::KeyCode::Escape)) SceneLoader::LoadScene(kBackScene, 0);
}

void vrMenu::StartScene(std::string str) { SceneLoader::LoadScene(str, 0); }

void vrMenu::EnableCamera() {
    if (cam) cam->SetActive(true);
}
