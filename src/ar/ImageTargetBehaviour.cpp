/*
 * Ties one card's tracking events to its dinosaur. Awake looks up the card's own components and
 * subscribes, OnDestroy unsubscribes, and in between the found and lost handlers drive the card's
 * data, the title voice-over and the shared EasyARImageTargetBehaviour. That scene object is
 * fetched anew at each event, and when it is missing only the steps that need it are skipped.
 */
#include "ar/ImageTargetBehaviour.h"

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "ar/EasyARImageTargetBehaviour.h"
#include "library/LibraryContentManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

void ImageTargetBehaviour::Describe(platform::TypeInfo<ImageTargetBehaviour>& t) {
    t.Field("_imageTarget", &ImageTargetBehaviour::_imageTarget)
        .Field("_dinoData", &ImageTargetBehaviour::_dinoData)
        .Field("_lerpImageTarget", &ImageTargetBehaviour::_lerpImageTarget)
        .Field("_tapDino", &ImageTargetBehaviour::_tapDino)
        .Method("OnTargetFound", &ImageTargetBehaviour::OnTargetFound)
        .Method("OnTargetLost", &ImageTargetBehaviour::OnTargetLost);
}

void ImageTargetBehaviour::Awake() {
    _imageTarget = GetComponent<platform::ImageTarget>();
    _dinoData = GetComponent<ImageTargetDinoData>();
    _lerpImageTarget = GetComponent<LerpImageTarget>();
    _tapDino = GetComponentInChildren<DinoSelectable>(true);
    // Init ends by hiding the dinosaur, so it runs before the listeners are added and cannot hide
    // one that a found event has just shown.
    if (ImageTargetDinoData* data = _dinoData.get()) data->Init();
    if (platform::ImageTarget* target = _imageTarget.get()) {
        target->targetFound.AddListener(this, &ImageTargetBehaviour::OnTargetFound);
        target->targetLost.AddListener(this, &ImageTargetBehaviour::OnTargetLost);
    }
}

void ImageTargetBehaviour::OnDestroy() {
    if (platform::ImageTarget* target = _imageTarget.get()) {
        target->targetFound.RemoveListener(this, &ImageTargetBehaviour::OnTargetFound);
        target->targetLost.RemoveListener(this, &ImageTargetBehaviour::OnTargetLost);
    }
}

void ImageTargetBehaviour::OnTargetFound() {
    ImageTargetDinoData* data = _dinoData.get();
    EasyARImageTargetBehaviour* scene = EasyARImageTargetBehaviour::Instance.get();
    if (data) {
        if (data->cardType == CARD_TYPE::EDU) LibraryContentManager::Get()->CheckCardType(CARD_TYPE::EDU);
        if (data->dinoObject) data->dinoObject->gameObject().SetActive(true);
        data->ResetScale();
        data->ResetPosition();
        // Rotate90 also sets a position of its own, so it has to follow ResetPosition, which would
        // otherwise overwrite it.
        if (scene && scene->isDinoObjectRotated) data->Rotate90();
        else data->ResetRotation();
        if (data->titleClip && scene && scene->voiceOverSource) {
            platform::AudioSource& vo = *scene->voiceOverSource;
            // The voice source belongs to the scene, so this replaces the clip an earlier card put
            // there.
            vo.clip = data->titleClip;
            vo.Play();
        }
    }
    if (DinoSelectable* dino = _tapDino.get()) {
        dino->OnTapDino();
        if (scene) scene->Push(*dino);
    }
    TesselKit::Analytics::FirebaseManager::CurrentAnalytics().AnalyticsSelectObjectARCardMode(data ? data->dinoName : "");
    // Invoked last, so that listeners find the dinosaur shown, posed and already pushed.
    if (scene) scene->onTargetFound.Invoke();
}

void ImageTargetBehaviour::OnTargetLost() {
    if (EasyARImageTargetBehaviour* scene = EasyARImageTargetBehaviour::Instance.get()) {
        // Listeners run before DropLost and so still see the stack as it was.
        scene->onTargetLost.Invoke();
        scene->DropLost();
    }
    if (LerpImageTarget* lerp = _lerpImageTarget.get()) lerp->isActive = false;
}
