#pragma once
// One card's reactions to the tracking service: on "found" the dinosaur shows in its reset pose,
// says its name, becomes the selected one and goes on the scene's stack; on "lost" the stack
// drops what is out of view.
#include "ar/DinoSelectable.h"
#include "ar/ImageTargetDinoData.h"
#include "ar/LerpImageTarget.h"
#include "platform/ar/ImageTarget.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ImageTargetBehaviour : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ImageTargetBehaviour>& t);

    platform::Ref<platform::ImageTarget> _imageTarget;
    platform::Ref<ImageTargetDinoData> _dinoData;
    platform::Ref<LerpImageTarget> _lerpImageTarget;
    platform::Ref<DinoSelectable> _tapDino;

    void Awake() override;
    void OnDestroy() override;

    void OnTargetFound();
    void OnTargetLost();
};
