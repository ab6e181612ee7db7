#pragma once
// A timed notification: shows its lines, then closes itself after the given seconds. Registers
// itself with the NotificationManager when it first runs and starts hidden.
#include "ui/DialogSystem/DialogBox.h"

namespace TesselKit::DialogSystem {

class NotificationBox : public DialogBox {
public:
    static void Describe(platform::TypeInfo<NotificationBox>& t);

    void Start() override;
    // The title (when not empty) in textBoxes[0], content line i in textBoxes[i + 1]; shows the
    // box and closes it `duration` seconds later. A later call does not stop this timer: the
    // first timer to end closes the box, and closing stops the others.
    void SetText(const DialogText& text, float duration) override;
    // Does nothing: the box has no buttons.
    void SetButton(const std::vector<DialogButton>& buttons) override;
    // Hides every label and the box, raises onHide, logs "OnDialogClosed"; `callback` is not used.
    void OnDialogClosed(Callback callback) override;
};

}  // namespace TesselKit::DialogSystem
