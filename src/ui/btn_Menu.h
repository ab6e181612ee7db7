#pragma once
// Puts the menu back as it starts: some objects shown, others hidden, the button's own picture.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/Image.h"

class btn_Menu : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_Menu>& t);

    std::vector<platform::Ref<platform::SceneObject>> gActv, gDeactv;
    platform::Ref<platform::Image> iMenu;
    std::shared_ptr<platform::Sprite> sMenu;

    void rstMenu();
};
