#pragma once
// What a card needs of the dinosaur standing on it: selecting it, and its skin and skeleton
// models. The dinosaur's tap handler derives from it (and registers it as its base).
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class DinoSelectable : public platform::Component {
public:
    static void Describe(platform::TypeInfo<DinoSelectable>& t) {
        t.Field("body", &DinoSelectable::body).Field("skele", &DinoSelectable::skele);
    }

    platform::Ref<platform::SceneObject> body;
    platform::Ref<platform::SceneObject> skele;

    // Makes this dinosaur the selected one.
    virtual void OnTapDino() = 0;
};
