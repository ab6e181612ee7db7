/*
 * Fixes the calls that a derived box must implement, while the events and label references live in
 * the base. Each box decides what a call does, which may be nothing.
 */
#pragma once
// The common face of the framework's dialog boxes: texts, buttons and closing.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "ui/DialogSystem/DialogButton.h"
#include "ui/DialogSystem/DialogText.h"

namespace platform {
class Text;
}

namespace TesselKit::DialogSystem {

class DialogBox : public platform::Component {
public:
    using Callback = std::function<void()>;
    static void Describe(platform::TypeInfo<DialogBox>& t);

    platform::Event<> onShown;
    platform::Event<> onHide;
    // The derived box gives each index its meaning; NotificationBox puts the title at 0.
    std::vector<platform::Ref<platform::Text>> textBoxes;

    virtual void SetText(const DialogText& text, float duration) = 0;
    virtual void SetButton(const std::vector<DialogButton>& buttons) = 0;
    // The callback may be empty, so test it before calling.
    virtual void OnDialogClosed(Callback callback) = 0;
};

}  // namespace TesselKit::DialogSystem
