/*
 * Reduces pointer, selection and interactability to one visual state and shows it on the target
 * graphic as a tint or a sprite. The event handlers only record flags and then call
 * EvaluateAndTransition, which picks the state by priority and passes it to ApplyState. ApplyState
 * does nothing when the state is already shown, so calling it repeatedly is cheap. Update catches
 * changes that arrive without an event.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace platform {

void ColorBlock::Describe(TypeInfo<ColorBlock>& t) {
    t.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("selectedColor", &ColorBlock::selectedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

void SpriteState::Describe(TypeInfo<SpriteState>& t) {
    t.Field("highlightedSprite", &SpriteState::highlightedSprite)
        .Field("pressedSprite", &SpriteState::pressedSprite)
        .Field("selectedSprite", &SpriteState::selectedSprite)
        .Field("disabledSprite", &SpriteState::disabledSprite);
}

void Selectable::Describe(TypeInfo<Selectable>& t) {
    t.Property("interactable", &Selectable::interactable, &Selectable::SetInteractableRef)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("spriteState", &Selectable::spriteState)
        .Field("targetGraphic", &Selectable::targetGraphic);
}

void Selectable::Awake() {
    // A graphic that is already assigned wins over the one on this object.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // Forces the state to be applied again even if it equals the last one.
    appliedOnce_ = false;
    EvaluateAndTransition();
}

void Selectable::OnDisable() {
    // Flags left set would bring back a stale pressed or highlighted look on the next enable.
    // Normal is applied directly because evaluation could still give Disabled.
    isPointerInside_ = isPointerDown_ = hasSelection_ = false;
    ApplyState(SelectionState::Normal);
}

void Selectable::Update() {
    // A CanvasGroup can change IsInteractable without calling anything here, so the state is
    // polled.
    if (currentSelectionState() != applied_) EvaluateAndTransition();
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    if (!value) {
        // interactable_ is already false here, so an OnDeselect raised by this call resolves to
        // Disabled.
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    if (isActiveAndEnabled()) EvaluateAndTransition();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(gameObject()); }

// The order of the tests is the priority. A selected element under the pointer shows Pressed while
// held and returns to Selected, not Highlighted, on release.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

Image* Selectable::image() const { return dynamic_cast<Image*>(targetGraphic.get()); }

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // A selection change already in progress must not be re-entered, for instance from a select
    // handler.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(&gameObject());
}

void Selectable::EvaluateAndTransition() { ApplyState(currentSelectionState()); }

void Selectable::ApplyState(SelectionState state) {
    if (appliedOnce_ && state == applied_) return;
    // Recorded even when there is no graphic, otherwise Update would find a difference and
    // evaluate again every frame.
    applied_ = state;
    appliedOnce_ = true;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    switch (transition) {
        case Transition::ColorTint: {
            Color c = colors.normalColor;
            switch (state) {
                case SelectionState::Normal: c = colors.normalColor; break;
                case SelectionState::Highlighted: c = colors.highlightedColor; break;
                case SelectionState::Pressed: c = colors.pressedColor; break;
                case SelectionState::Selected: c = colors.selectedColor; break;
                case SelectionState::Disabled: c = colors.disabledColor; break;
            }
            // The multiplier scales the chosen colour: a channel of 0.5 with a multiplier of 2
            // becomes 1.
            g->CrossFadeColor(c * colors.colorMultiplier, colors.fadeDuration, true, true);
            break;
        }
        case Transition::SpriteSwap:
            // The swap needs an Image; any other kind of graphic is left as it is.
            if (Image* img = image()) {
                switch (state) {
                    // SpriteState has no normal sprite, so Normal clears the override.
                    case SelectionState::Normal: img->overrideSprite = nullptr; break;
                    case SelectionState::Highlighted: img->overrideSprite = spriteState.highlightedSprite; break;
                    case SelectionState::Pressed: img->overrideSprite = spriteState.pressedSprite; break;
                    case SelectionState::Selected: img->overrideSprite = spriteState.selectedSprite; break;
                    case SelectionState::Disabled: img->overrideSprite = spriteState.disabledSprite; break;
                }
                img->SetAllDirty();
            }
            break;
        case Transition::None:
        case Transition::Animation:  // the object's animation controller plays its own states
            break;
    }
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (IsInteractable()) {
        if (EventSystem* es = e.eventSystem; es && !es->alreadySelecting()) es->SetSelectedGameObject(&gameObject(), e);
    }
    // Set even when not interactable. Disabled outranks it for now, but if the element becomes
    // interactable while still held, Update shows it as Pressed.
    isPointerDown_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransition();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition();
}

void Selectable::OnPointerExit(PointerEventData&) {
    // Leaving with the button held keeps the Pressed look, since isPointerDown_ is cleared by
    // OnPointerUp or OnDisable and not here.
    isPointerInside_ = false;
    EvaluateAndTransition();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransition();
}

void Selectable::OnDeselect(BaseEventData&) {
    // The pointer flags are untouched, so an element that loses selection under the pointer falls
    // back to Highlighted.
    hasSelection_ = false;
    EvaluateAndTransition();
}

}  // namespace platform
