#pragma once
// The screenshot-and-share button of the AR screens: hides the interface, writes the screen as a
// PNG into the persistent data folder, shows the interface again and shares the file.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Renderer.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/ui/Image.h"

class btn_share : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_share>& t);

    static constexpr const char* kShareText = "3D Augmented Reality of Dinosaur. Download Now!!!";
    static constexpr const char* kShareSubject = "Dinosaur Vivo+";
    static constexpr const char* kShareTitle = "Picture saved! Share?";

    platform::Ref<platform::Renderer> rMenu, rBG;
    platform::Ref<platform::SceneObject> gAdditionalFeaatures;
    std::vector<platform::Ref<platform::SceneObject>> GOHde;
    std::vector<platform::Ref<platform::SpriteRenderer>> SRHde;
    std::vector<platform::Ref<platform::Image>> ImgHde;
    bool isProcessing = false;

    void bScreenCap();
    void takeScreenshoot();
    void bSCCancelCheck(platform::SceneObject* gObj);

private:
    platform::Routine ShareScreenshot();
    void Restore();
};
