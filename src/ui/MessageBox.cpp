/*
 * Drives one shared box through static show, hide and progress calls. A show call writes its
 * label, stores the callbacks, hides all panels and then shows the ones its case needs. The stored
 * callbacks link that call to a later button click; a click neither hides the box nor clears them.
 * Progress calls take effect only while the slider's object is active, which ShowLoading decides.
 */
#include "ui/MessageBox.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace TesselKit {
namespace {

// A reference that yields no object is skipped, so a template may leave a panel out.
void SetShown(const platform::Ref<platform::SceneObject>& object, bool shown) {
    if (platform::SceneObject* o = object.get()) o->SetActive(shown);
}

// The text field is written directly, so the label is then marked dirty to be rebuilt with the new
// text.
void SetLabel(const platform::Ref<platform::Text>& label, const std::string& text) {
    if (platform::Text* l = label.get()) {
        l->text = text;
        l->SetAllDirty();
    }
}

}  // namespace

// The bound name HideMessage leads to the member ResetPanels, which is also all that the static
// HideMessage runs.
void MessageBox::Describe(platform::TypeInfo<MessageBox>& t) {
    t.Base<MonoSingleton<MessageBox>>()
        .Field("messagePanel", &MessageBox::messagePanel)
        .Field("loadingPanel", &MessageBox::loadingPanel)
        .Field("messageTextBox", &MessageBox::messageTextBox)
        .Field("OKPanel", &MessageBox::OKPanel)
        .Field("YesNoPanel", &MessageBox::YesNoPanel)
        .Field("YesNoCancelPanel", &MessageBox::YesNoCancelPanel)
        .Field("loadingTextBox", &MessageBox::loadingTextBox)
        .Field("loadingDots", &MessageBox::loadingDots)
        .Field("progressLabel", &MessageBox::progressLabel)
        .Field("loadingProgress", &MessageBox::loadingProgress)
        .Method("YesButtonOnClick", &MessageBox::YesButtonOnClick)
        .Method("NoButtonOnClick", &MessageBox::NoButtonOnClick)
        .Method("CancelButtonOnClick", &MessageBox::CancelButtonOnClick)
        .Method("HideMessage", &MessageBox::ResetPanels);
}

// The slider's own active flag stays as the last ShowLoading set it; only its value goes back to
// 0.
void MessageBox::ResetPanels() {
    for (const auto* panel : {&messagePanel, &loadingPanel, &OKPanel, &YesNoPanel, &YesNoCancelPanel})
        SetShown(*panel, false);
    if (platform::Slider* bar = loadingProgress.get()) bar->SetValue(0);
}

// A missing slider counts as hidden. SetProgress and GetProgress rely on this: they use
// `loadingProgress` without a null check once this returns true.
bool MessageBox::ProgressShown() const {
    const platform::Slider* bar = loadingProgress.get();
    return bar && bar->gameObject().activeSelf();
}

void MessageBox::ShowMessage(Enum::MessageType messageType, const std::string& message, Callback yesCallback,
                             Callback noCallback, Callback cancelCallback) {
    MessageBox* box = Instance();
    SetLabel(box->messageTextBox, message);
    box->yesCallback = std::move(yesCallback);
    box->noCallback = std::move(noCallback);
    box->cancelCallback = std::move(cancelCallback);
    // Clears the previous set of panels first, so going from a yes/no question to an OK message
    // leaves just the OK button up.
    box->ResetPanels();
    switch (messageType) {
        case Enum::MessageType::OK: SetShown(box->OKPanel, true); break;
        case Enum::MessageType::YES_NO: SetShown(box->YesNoPanel, true); break;
        case Enum::MessageType::YES_NO_CANCEL: SetShown(box->YesNoCancelPanel, true); break;
        default:
            // A box without buttons could never be closed by the user.
            platform::Log::Error("MessageBox: unknown message type " + std::to_string(static_cast<int>(messageType)) +
                                 "; showing the OK button");
            SetShown(box->OKPanel, true);
            break;
    }
    SetShown(box->messagePanel, true);
}

void MessageBox::ShowLoading(const std::string& message, Callback cancelCallback, bool showProgress) {
    MessageBox* box = Instance();
    SetLabel(box->loadingTextBox, message);
    box->cancelCallback = std::move(cancelCallback);
    box->ResetPanels();
    // ResetPanels leaves the bar's object alone, so it is set both ways here: a loading box
    // without progress must hide a bar that an earlier one showed.
    if (platform::Slider* bar = box->loadingProgress.get()) bar->gameObject().SetActive(showProgress);
    SetShown(box->loadingPanel, true);
}

// Does not clamp: 1.5 would give "150%". SetProgress limits the value before calling this.
std::string MessageBox::ProgressText(float progress) {
    return std::to_string(std::lround(static_cast<double>(progress) * 100.0)) + "%";
}

void MessageBox::SetProgress(float progress) {
    MessageBox* box = Instance();
    if (!box->ProgressShown()) return;
    // Tested before the clamp, because comparisons with NaN are false and std::clamp would not
    // bring it into range. Infinities are refused here too, not pinned to 0 or 1.
    if (!std::isfinite(progress)) {
        platform::Log::Error("MessageBox: progress is not a number; the bar keeps its value");
        return;
    }
    progress = std::clamp(progress, 0.f, 1.f);
    box->loadingProgress->SetValue(progress);
    SetLabel(box->progressLabel, ProgressText(progress));
}

float MessageBox::GetProgress() {
    MessageBox* box = Instance();
    return box->ProgressShown() ? box->loadingProgress->value() : 0.f;
}

void MessageBox::HideMessage() { Instance()->ResetPanels(); }

// The callback may show the next message (which replaces the stored callbacks) or destroy
// things; a copy keeps the running function alive.
void MessageBox::YesButtonOnClick() {
    // A button whose callback was not given does nothing.
    if (Callback cb = yesCallback) cb();
}

void MessageBox::NoButtonOnClick() {
    if (Callback cb = noCallback) cb();
}

void MessageBox::CancelButtonOnClick() {
    if (Callback cb = cancelCallback) cb();
}

}  // namespace TesselKit
