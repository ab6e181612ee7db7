/*
 * Makes the tapped dinosaur the selected one and hands its models, clips, Animator and name to the
 * button components. OnPress filters out presses on the interface and OnTapDino does the
 * selection, while Update only logs. The order in OnTapDino matters, because the buttons can still
 * hold the previous dinosaur until they are given the new one.
 */
#include "dino/tap_dino.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "ar/mainFeatures.h"
#include "dino/ComparisonObjectController.h"
#include "dino/btn_FFact.h"
#include "dino/btn_action.h"
#include "dino/btn_drive.h"
#include "dino/btn_skeleton.h"
#include "foundation/GeneralFunction.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/PressInput.h"
#include "platform/log/Log.h"
#include "platform/ui/UiRaycaster.h"

void tap_dino::Describe(platform::TypeInfo<tap_dino>& t) {
    t.Base<DinoSelectable>()
        .Field("_dinoName", &tap_dino::_dinoName)
        .Field("drvable", &tap_dino::drvable)
        .Field("bttle", &tap_dino::bttle)
        .Field("numDin", &tap_dino::numDin)
        .Field("anim", &tap_dino::anim)
        .Field("sfx", &tap_dino::sfx)
        .Field("gMInfo", &tap_dino::gMInfo)
        .Field("bates", &tap_dino::bates)
        .Field("BAct", &tap_dino::BAct)
        .Field("BSkele", &tap_dino::BSkele)
        .Field("bF", &tap_dino::bF)
        .Field("bD", &tap_dino::bD)
        .Field("aClip", &tap_dino::aClip)
        .Field("prsd", &tap_dino::prsd)
        .Field("psound", &tap_dino::psound)
        .Field("metresPerUnit", &tap_dino::metresPerUnit)
        .Method("OnTapDino", &tap_dino::OnTapDino);
}

// Lower-cases the name, "Rex" to "rex", and gives the skeleton button a first pair of models,
// which OnTapDino replaces on selection. The unsigned char parameter matters, since std::tolower
// is undefined for negative char values.
void tap_dino::Awake() {
    std::transform(_dinoName.begin(), _dinoName.end(), _dinoName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (BSkele) {
        BSkele->body = body;
        BSkele->skele = skele;
    }
}

void tap_dino::OnPress() {
    if (TesselKit::GeneralFunction::IsPointerOverUIObject()) {
        platform::Log::Info("Clicking over UI!");
        return;
    }
    OnTapDino();
}

// The engine gives no press to a collider under an interface element; a tap there still has to
// say that it went to the interface, not to the dinosaur.
void tap_dino::Update() {
    std::optional<platform::Vector2> down;
    // Takes one position per frame: the mouse if its button went down, else the first touch that
    // began.
    if (platform::Input::GetMouseButtonDown(0)) down = platform::Input::mousePosition();
    else
        for (const platform::Touch& t : platform::Input::touches())
            if (t.phase == platform::TouchPhase::Began && t.fingerId >= 0) {
                down = t.position;
                break;
            }
    if (!down || !TesselKit::GeneralFunction::IsPointerOverUIObject()) return;
    if (platform::PressInput::ObjectAt(*down) == &gameObject()) platform::Log::Info("Clicking over UI!");
}

void tap_dino::OnTapDino() {
    platform::Log::Info("Tap Dino");
    if (bF) bF->DeactivateFunFactButton();
    if (BSkele) {
        if (BSkele->tempDrve) BSkele->tempDrve->SetActive(drvable);
        if (skele && body) {
            BSkele->skele = skele;
            BSkele->body = body;
            if (BSkele->gBSkele) BSkele->gBSkele->SetActive(true);
        }
        // Restarts the button flight on every selection, even when the skeleton button is already
        // visible and its LateUpdate would not do it.
        BSkele->ForceRefresh();
    }
    // Has to run while bD still holds the previous Animator: that is the one to stop walking.
    if (bD) bD->NormalMode();
    // The old tag goes first: if the selected dinosaur is tapped again, the reverse order would
    // strip the tag just set.
    if (tempCurG) tempCurG->SetTag("Untagged");
    gameObject().SetTag("selected");
    if (gMInfo && !mainFeatures::onARVR) gMInfo->SetActive(true);
    if (BSkele) {
        if (skele && body) {
            BSkele->body = body;
            BSkele->skele = skele;
        } else {
            // With both references empty, btn_skeleton::LateUpdate hides the button; clearing just
            // the missing one would leave it visible.
            BSkele->body.reset();
            BSkele->skele.reset();
        }
    }
    if (BAct) {
        BAct->cObj = anim;
        BAct->SFX = sfx;
        // aClip is ordered idle, roar, action; a shorter list sets the rest to null instead of
        // keeping the previous dinosaur's clips.
        BAct->idle = aClip.size() > 0 ? aClip[0] : nullptr;
        BAct->roar = aClip.size() > 1 ? aClip[1] : nullptr;
        BAct->action = aClip.size() > 2 ? aClip[2] : nullptr;
        if (sfx) sfx->clip = BAct->idle;
        if (BAct->AAct) BAct->AAct->SetActive(false);
    }
    tempCurG = &gameObject();
    btn_FFact::curDin = numDin;
    btn_FFact::displayed = _dinoName;
    if (bF && bF->gameObject().activeSelf() && bF->fFact) btn_FFact::FillLabel(*bF->fFact, bF->factinfo);
    PlaceFigure();
    if (bD) bD->anim = anim;
}

// Puts the comparison figure on this dinosaur's card. Without a figure or a parent card nothing
// changes.
void tap_dino::PlaceFigure() {
    if (!bates) return;
    platform::Transform* card = transform().parent();
    if (!card) return;
    platform::Transform& figure = bates->transform();
    figure.SetPosition(card->position());
    figure.SetParent(card);
    // Stands the way the model stands, at the model's scale of real metres.
    const platform::Transform& model = anim ? anim->transform() : transform();
    figure.SetRotation(model.rotation());
    // Measured relative to the card, since the figure is the card's child: a model at 0.2 on a
    // card at 0.1 gives 2, and with metresPerUnit 4 SetSize gets 0.5. The 1e-6f floor prevents a
    // division by zero.
    const float scale = model.lossyScale().x / std::max(card->lossyScale().x, 1e-6f);
    // A zero or negative metresPerUnit leaves the figure's size alone.
    if (metresPerUnit > 0)
        if (auto* sizer = bates->GetComponentInChildren<ComparisonObjectController>(true))
            sizer->SetSize(scale / metresPerUnit);
}
