#pragma once
// A scene-bound button that changes scene through the TransitionController, by the build index
// its Enum::Scene value stands for.
#include "foundation/Enum.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit {

class ChangeSceneAsyncButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ChangeSceneAsyncButton>& t);

    Enum::Scene scene = Enum::Scene::MAIN_MENU;

    void OnClick();
};

}  // namespace TesselKit
