#pragma once
// The exit prompt of the back key: the first press opens it, the next press-and-release quits;
// a tap anywhere closes it.
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Texture.h"

class exitApp : public platform::Component {
public:
    static void Describe(platform::TypeInfo<exitApp>& t);

    platform::Ref<platform::SceneObject> gMInfo;
    bool openExitDialog = false;
    std::shared_ptr<platform::Texture2D> exitText;
    std::int32_t exit = 0;

    exitApp() { guiDepth = -18; }
    void Start() override;
    void Update() override;
    void OnGUI(platform::Gui& gui) override;
};
