#pragma once
// A tutorial dialog made of a blocker, pictures, texts and buttons. Only its closing does
// anything: the parts are filled through their own operations.
#include "ui/DialogSystem/DialogBox.h"

namespace TesselKit::UI {
class BlockingPanel;
class ImagePanel;
class TextPanel;
class ButtonPanel;
}  // namespace TesselKit::UI

namespace TesselKit::DialogSystem {

class TutorialPanel : public DialogBox {
public:
    static void Describe(platform::TypeInfo<TutorialPanel>& t);

    platform::Ref<UI::BlockingPanel> blockingPanel;
    platform::Ref<UI::ImagePanel> imagePanel;
    platform::Ref<UI::TextPanel> textPanel;
    platform::Ref<UI::ButtonPanel> buttonPanel;

    void SetText(const DialogText& text, float duration) override;
    void SetButton(const std::vector<DialogButton>& buttons) override;
    // Raises onHide, then calls `callback` when given.
    void OnDialogClosed(Callback callback) override;
};

}  // namespace TesselKit::DialogSystem
