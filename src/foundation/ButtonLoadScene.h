#pragma once
// A scene-bound button action: loads the scene named in the scene, replacing the loaded ones.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ButtonLoadScene : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ButtonLoadScene>& t);

    std::string _sceneToLoad;

    void LoadScene();
};
