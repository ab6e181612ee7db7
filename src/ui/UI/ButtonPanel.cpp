/*
 * Spreads a list of DialogButtons over the panel's buttons by position. CollectionUtility walks
 * the two lists and calls back into SetButtonData, which checks the index and hands the data to
 * the TKButton in that slot.
 */
#include "ui/UI/ButtonPanel.h"

#include "foundation/CollectionUtility.h"
#include "platform/log/Log.h"
#include "ui/UI/TKButton.h"

namespace TesselKit::UI {

void ButtonPanel::Describe(platform::TypeInfo<ButtonPanel>& t) { t.Field("buttons", &ButtonPanel::buttons); }

void ButtonPanel::SetButton(const std::vector<DialogSystem::DialogButton>& data) {
    CollectionUtility::SetParameters(buttons, data, [this](int i, const DialogSystem::DialogButton& d) {
        SetButtonData(i, d);
    });
}

void ButtonPanel::SetButtonData(int index, DialogSystem::DialogButton data) {
    // The size is cast to int to keep the comparison signed; with three buttons, 0 to 2 pass.
    if (index < 0 || index >= static_cast<int>(buttons.size())) {
        platform::Log::Warning("ButtonPanel " + gameObject().Path() + ": no button " + std::to_string(index));
        return;
    }
    // An empty slot is skipped without a warning.
    if (TKButton* button = buttons[index].get()) button->SetData(std::move(data));
}

}  // namespace TesselKit::UI
