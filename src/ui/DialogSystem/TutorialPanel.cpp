/*
 * Fits the tutorial panel to the dialog interface, with empty SetText and SetButton. Closing only
 * sends word to the listeners and the caller; it hides neither the panel nor its parts.
 */
#include "ui/DialogSystem/TutorialPanel.h"

#include "ui/UI/BlockingPanel.h"
#include "ui/UI/ButtonPanel.h"
#include "ui/UI/ImagePanel.h"
#include "ui/UI/TextPanel.h"

namespace TesselKit::DialogSystem {

void TutorialPanel::Describe(platform::TypeInfo<TutorialPanel>& t) {
    t.Base<DialogBox>()
        .Field("blockingPanel", &TutorialPanel::blockingPanel)
        .Field("imagePanel", &TutorialPanel::imagePanel)
        .Field("textPanel", &TutorialPanel::textPanel)
        .Field("buttonPanel", &TutorialPanel::buttonPanel);
}

void TutorialPanel::SetText(const DialogText&, float) {}

void TutorialPanel::SetButton(const std::vector<DialogButton>&) {}

void TutorialPanel::OnDialogClosed(Callback callback) {
    // Listeners run first, so the callback sees whatever they have changed.
    onHide.Invoke();
    if (callback) callback();
}

}  // namespace TesselKit::DialogSystem
