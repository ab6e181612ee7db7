#pragma once
// Base of the interactive controls (buttons, toggles, sliders, scroll bars, input fields): the
// interactable flag, the normal / highlighted / pressed / selected / disabled states and their
// look (a colour tint or a sprite swap on the target graphic).
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Sprite.h"
#include "platform/math/Color.h"
#include "platform/ui/EventHandlers.h"

namespace platform {

template <class T> class TypeInfo;
class Graphic;
class Image;

struct ColorBlock {
    static void Describe(TypeInfo<ColorBlock>& t);
    Color normalColor = Color::white;
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    static void Describe(TypeInfo<SpriteState>& t);
    std::shared_ptr<Sprite> highlightedSprite, pressedSprite, selectedSprite, disabledSprite;
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    static void Describe(TypeInfo<Selectable>& t);

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    // The graphic the transitions change; the first graphic on the object when unset.
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable, and no canvas group above forbids it.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool IsPressed() const { return isActiveAndEnabled() && isPointerDown_; }
    bool IsHighlighted() const { return isActiveAndEnabled() && isPointerInside_; }
    // Makes this the event system's selection.
    void Select();
    Image* image() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Catches changes of canvas groups, which send no notice.
    void Update() override;

protected:
    Selectable() = default;
    void EvaluateAndTransition();

private:
    void SetInteractableRef(const bool& v) { SetInteractable(v); }
    void ApplyState(SelectionState state);

    bool interactable_ = true;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
    SelectionState applied_ = SelectionState::Normal;
    bool appliedOnce_ = false;
};

}  // namespace platform
