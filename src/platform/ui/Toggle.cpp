/*
 * Flips an on/off state on a click and keeps it in agreement with an optional group. A click goes
 * through SetIsOn to Set, which may call the group's NotifyToggleOn, which in turn calls
 * Set(false) on the other members. group_ is the chosen group, while registeredIn_ is the one
 * whose list holds this toggle now.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace platform {

void Toggle::Describe(TypeInfo<Toggle>& t) {
    t.Base<Selectable>()
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Field("graphic", &Toggle::graphic)
        .Property("isOn", &Toggle::isOn, &Toggle::LoadIsOn)
        .Field("group", &Toggle::group_)
        .Field("onValueChanged", &Toggle::onValueChanged);
}

Toggle::~Toggle() {
    // The group keeps raw pointers, so a destroyed toggle must leave its list.
    if (registeredIn_) registeredIn_->UnregisterToggle(this);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Passing false means that enabling a toggle that is on does not switch the others off.
    SetGroupInternal(group_.get(), false);
    PlayEffect();
}

void Toggle::OnDisable() {
    // group_ is kept, so OnEnable can register again.
    SetGroupInternal(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::Start() { PlayEffect(); }

void Toggle::SetGroup(ToggleGroup* group) {
    group_ = group;
    SetGroupInternal(group, true);
}

void Toggle::SetGroupInternal(ToggleGroup* group, bool updateGroup) {
    // Leaving first keeps the toggle in one list at most; joining the same group again moves it to
    // the end.
    if (registeredIn_) registeredIn_->UnregisterToggle(this);
    registeredIn_ = nullptr;
    // Only an enabled toggle belongs to its group.
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(this);
        registeredIn_ = group;
    }
    if (group && updateGroup && isOn_ && isActiveAndEnabled()) group->NotifyToggleOn(this);
}

void Toggle::Set(bool value, bool sendCallback) {
    if (isOn_ == value) return;
    isOn_ = value;
    ToggleGroup* g = group_.get();
    if (g && g->isActiveAndEnabled() && isActiveAndEnabled()) {
        // The last one on stays on when the group does not allow none.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->NotifyToggleOn(this, sendCallback);
        }
    }
    PlayEffect();
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::PlayEffect() {
    if (Graphic* g = graphic.get()) g->CrossFadeAlpha(isOn_ ? 1.f : 0.f, 0.f, true);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace platform
