#pragma once
// The T-rex scene's skin or skeleton gaze button (BTN_1): a completed gaze fades the body out to
// show the skeleton, the next one fades the body back in.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Material.h"
#include "vr/ModelLook.h"

class trex_btn : public platform::Component {
public:
    static void Describe(platform::TypeInfo<trex_btn>& t);
    // From a completed gaze until the gaze leaves the button.
    static inline bool Kn = false;

    // The skin and skeleton models (every renderer under each).
    platform::Ref<platform::SceneObject> trexSkin, trexSkele;
    // The button's two faces.
    platform::Ref<platform::SceneObject> bSkin, bSkel;
    // Opaque and transparent looks; when unset, the models' own materials and fading copies.
    std::shared_ptr<platform::Material> skin, skinT, skele, skeleT;
    bool sblmKn = false, transSkin = false, transSkel = false;

    void Start() override;
    void Update() override;
    // The button going (its scene closing) is the gaze leaving it.
    void OnDestroy() override;
    void sebelumkena();
    void kena();
    void gajadikena();

    float skinAlpha() const { return skinLook_.alpha(); }
    float skeleAlpha() const { return skeleLook_.alpha(); }

private:
    ModelLook skinLook_, skeleLook_;
};
