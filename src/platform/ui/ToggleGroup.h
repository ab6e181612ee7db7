#pragma once
// Radio buttons: of the toggles in the group at most one is on (exactly one unless switching
// off is allowed).
#include <vector>

#include "platform/core/Component.h"

namespace platform {

template <class T> class TypeInfo;
class Toggle;

class ToggleGroup : public Component {
public:
    static void Describe(TypeInfo<ToggleGroup>& t);

    bool allowSwitchOff = false;

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // Turns the others off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);
    const std::vector<Toggle*>& toggles() const { return toggles_; }

    // Without switching off, one toggle is on from the start.
    void Start() override;
    ~ToggleGroup() override;

private:
    void EnsureValidState();
    std::vector<Toggle*> toggles_;
};

}  // namespace platform
