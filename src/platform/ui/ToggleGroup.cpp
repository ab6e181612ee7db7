/*
 * Keeps the list of enabled toggles that registered themselves and switches the rest off when one
 * goes on. The list does not own them, and it works together with Toggle::Set, which must store
 * its new state before calling NotifyToggleOn.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/ui/Toggle.h"

namespace platform {

void ToggleGroup::Describe(TypeInfo<ToggleGroup>& t) { t.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

ToggleGroup::~ToggleGroup() {
    // Clears the back pointers so that a toggle outliving the group does not call into it later.
    for (Toggle* t : toggles_) t->registeredIn_ = nullptr;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    if (toggle && std::find(toggles_.begin(), toggles_.end(), toggle) == toggles_.end()) toggles_.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) { std::erase(toggles_, toggle); }

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // Iterates over a copy, since a listener may disable a toggle and so change toggles_.
    const auto all = toggles_;
    for (Toggle* t : all) {
        if (t == toggle) continue;
        t->Set(false, sendCallback);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool saved = allowSwitchOff;
    // Otherwise Set would turn the last toggle back on.
    allowSwitchOff = true;
    const auto all = toggles_;
    for (Toggle* t : all) t->Set(false, sendCallback);
    allowSwitchOff = saved;
}

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::EnsureValidState() {
    if (toggles_.empty()) return;
    if (!allowSwitchOff && !AnyTogglesOn()) {
        toggles_.front()->SetIsOn(true);
        // Set skips the group while it is inactive, so the others are told here as well.
        NotifyToggleOn(toggles_.front());
    }
    const auto on = ActiveToggles();
    // The earliest registered toggle that is on wins: with A and C on, C goes off.
    for (std::size_t i = 1; i < on.size(); ++i) on[i]->SetIsOn(false);
}

}  // namespace platform
