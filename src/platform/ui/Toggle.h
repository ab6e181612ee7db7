#pragma once
// An on/off switch: a click flips isOn (within a toggle group, turning the others off) and
// onValueChanged reports the new state; the check graphic shows while it is on.
#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    static void Describe(TypeInfo<Toggle>& t);

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    // Shown while on.
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    ~Toggle() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool sendCallback);
    void SetGroupInternal(ToggleGroup* group, bool updateGroup);
    void PlayEffect();
    void LoadIsOn(const bool& v) { isOn_ = v; }

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
    ToggleGroup* registeredIn_ = nullptr;
};

}  // namespace platform
