/*
 * Shows a notice in a row of labels and closes it by timer. Start makes this box the manager's
 * current one and hides it; SetText fills labels, activates the box and starts the routine that
 * later calls OnDialogClosed.
 */
#include "ui/DialogSystem/NotificationBox.h"

#include "foundation/Timer.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"
#include "ui/DialogSystem/NotificationManager.h"

namespace TesselKit::DialogSystem {
namespace {

void Show(const platform::Ref<platform::Text>& label, const std::string& text) {
    platform::Text* l = label.get();
    if (!l) return;
    l->text = text;
    l->SetAllDirty();
    l->gameObject().SetActive(true);
}

}  // namespace

void NotificationBox::Describe(platform::TypeInfo<NotificationBox>& t) {
    t.Base<DialogBox>();
}

void NotificationBox::Start() {
    // With several boxes, the last to start replaces the others in the manager.
    NotificationManager::Instance()->notificationBox = this;
    gameObject().SetActive(false);
}

void NotificationBox::SetText(const DialogText& text, float duration) {
    if (!text.title.empty() && !textBoxes.empty()) Show(textBoxes[0], text.title);
    for (std::size_t i = 0; i < text.content.size(); ++i) {
        if (i + 1 >= textBoxes.size()) {
            platform::Log::Warning("NotificationBox " + gameObject().Path() + ": no label for content line " +
                                   std::to_string(i + 1) + "; the rest is left out");
            break;
        }
        Show(textBoxes[i + 1], text.content[i]);
    }
    gameObject().SetActive(true);
    StartRoutine(Timer::SetTimer(duration, [this] { OnDialogClosed(nullptr); }));
}

void NotificationBox::SetButton(const std::vector<DialogButton>&) {}

void NotificationBox::OnDialogClosed(Callback) {
    // Hidden one by one so that the next notice shows only the labels it fills.
    for (const auto& label : textBoxes)
        if (platform::Text* l = label.get()) l->gameObject().SetActive(false);
    gameObject().SetActive(false);
    onHide.Invoke();
    platform::Log::Info("OnDialogClosed");
}

}  // namespace TesselKit::DialogSystem
