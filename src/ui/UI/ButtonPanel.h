#pragma once
// A dialog's buttons: button i stands for DialogButton i, buttons without one are hidden.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "ui/DialogSystem/DialogButton.h"

namespace TesselKit::UI {

class TKButton;

class ButtonPanel : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ButtonPanel>& t);

    std::vector<platform::Ref<TKButton>> buttons;

    void SetButton(const std::vector<DialogSystem::DialogButton>& data);
    // One button's data; an index outside the list is ignored with a warning.
    void SetButtonData(int index, DialogSystem::DialogButton data);
};

}  // namespace TesselKit::UI
