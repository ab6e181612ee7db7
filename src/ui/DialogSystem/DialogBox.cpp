/*
 * Registers the events and labels that derived boxes take over through Base<DialogBox>().
 */
#include "ui/DialogSystem/DialogBox.h"

#include "platform/ui/Text.h"

namespace TesselKit::DialogSystem {

void DialogBox::Describe(platform::TypeInfo<DialogBox>& t) {
    t.Field("onShown", &DialogBox::onShown).Field("onHide", &DialogBox::onHide).Field("textBoxes", &DialogBox::textBoxes);
}

}  // namespace TesselKit::DialogSystem
