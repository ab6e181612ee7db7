#pragma once
// The data of one card: the dinosaur standing on it, its spoken name and the card's set, and the
// dinosaur's reset poses.
#include <memory>
#include <string>

#include "ar/DinoSelectable.h"
#include "foundation/CARD_TYPE.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class ImageTargetDinoData : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ImageTargetDinoData>& t);

    std::string dinoName;
    platform::Ref<platform::Transform> dinoObject;
    platform::Ref<DinoSelectable> tapDino;
    CARD_TYPE cardType = CARD_TYPE::SERIES_VIVO_PLUS;
    std::shared_ptr<platform::AudioClip> titleClip;

    void Awake() override;
    void Start() override;

    // The spoken name from the current pack's title voice-over, then hides the dinosaur.
    void Init();
    void ResetScale();
    void ResetPosition();
    void ResetRotation();
    void Rotate90();
};
