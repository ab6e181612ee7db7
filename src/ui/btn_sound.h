#pragma once
// The AR scene's music button (a collider): switches the scene's music object off and on and
// keeps the choice in the preference "muteBGM".
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteRenderer.h"

class btn_sound : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_sound>& t);
    static inline const char* kPref = "muteBGM";

    bool prsd = false;
    platform::Ref<platform::SceneObject> gBGM;
    // [0] music on, [1] music off.
    std::vector<std::shared_ptr<platform::Sprite>> yha;
    platform::Ref<platform::SpriteRenderer> ren;

    void Start() override;
    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;

private:
    void ShowPicture(std::size_t index);
};
