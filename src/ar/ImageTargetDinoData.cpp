/*
 * Holds one card's dinosaur and puts it into the poses given by Config. ImageTargetBehaviour calls
 * Init from its Awake, then the reset methods on each found event, with Rotate90 in place of
 * ResetRotation while the scene is in its rotated state. The pose values are local to the
 * dinosaur's parent, and without a dinoObject the pose methods do nothing.
 */
#include "ar/ImageTargetDinoData.h"

#include "content/DataPack.h"
#include "content/LocalDataManager.h"
#include "foundation/Config.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

using TesselKit::Config;

void ImageTargetDinoData::Describe(platform::TypeInfo<ImageTargetDinoData>& t) {
    t.Field("dinoName", &ImageTargetDinoData::dinoName)
        .Field("dinoObject", &ImageTargetDinoData::dinoObject)
        .Field("tapDino", &ImageTargetDinoData::tapDino)
        .Field("cardType", &ImageTargetDinoData::cardType)
        .Field("titleClip", &ImageTargetDinoData::titleClip)
        .Method("Init", &ImageTargetDinoData::Init)
        .Method("ResetScale", &ImageTargetDinoData::ResetScale)
        .Method("ResetPosition", &ImageTargetDinoData::ResetPosition)
        .Method("ResetRotation", &ImageTargetDinoData::ResetRotation)
        .Method("Rotate90", &ImageTargetDinoData::Rotate90);
}

void ImageTargetDinoData::Awake() {
    if (!tapDino && dinoObject) tapDino = dinoObject->gameObject().GetComponent<DinoSelectable>();
}

void ImageTargetDinoData::Start() {
    if (DinoSelectable* t = tapDino.get()) {
        if (t->body) t->body->SetActive(true);
        if (t->skele) t->skele->SetActive(false);
    }
}

// Does not use tapDino, so it may run before this component's own Awake has filled it.
void ImageTargetDinoData::Init() {
    LocalDataManager* data = LocalDataManager::instance.get();
    DataPack* pack = data ? data->dataPack.get() : nullptr;
    // With no pack available titleClip keeps the value it had; an available pack replaces it, with
    // null if its title object is missing.
    if (pack && pack->tPackAvailable) {
        VOPack* title = pack->tPackObj.get();
        titleClip = title ? title->getVoClip(dinoName) : nullptr;
    }
    if (!titleClip) platform::Log::Info("VO Clip not avaliable: " + dinoName);
    if (dinoObject) dinoObject->gameObject().SetActive(false);
}

void ImageTargetDinoData::ResetScale() {
    if (dinoObject) dinoObject->SetLocalScale(Config::DINO_DEFAULT_SCALE);
}

void ImageTargetDinoData::ResetPosition() {
    if (dinoObject) dinoObject->SetLocalPosition(Config::DINO_DEFAULT_POS);
}

void ImageTargetDinoData::ResetRotation() {
    if (dinoObject) dinoObject->SetLocalEulerAngles(Config::DINO_DEFAULT_EULER);
}

void ImageTargetDinoData::Rotate90() {
    if (!dinoObject) return;
    // Sets absolute angles rather than adding a turn, so a second call leaves the same pose.
    dinoObject->SetLocalEulerAngles(Config::DINO_ROTATE_90);
    dinoObject->SetLocalPosition(Config::DINO_ROTATED_POS);
}
