#pragma once
// The VR menu scene: shows its camera half a second after the start, loads a VR scene when
// asked, and goes back to the AR loading scene on the back key.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class vrMenu : public platform::Component {
public:
    static void Describe(platform::TypeInfo<vrMenu>& t);
    static inline const std::string kBackScene = "dino_loading_AR";

    platform::Ref<platform::SceneObject> cam;

    void Start() override;
    void Update() override;
    void StartScene(std::string str);
    void EnableCamera();
};
