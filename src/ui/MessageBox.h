#pragma once
// The app-wide modal message box: a message with OK, yes/no or yes/no/cancel buttons, or a
// loading panel with an optional progress bar and a cancel button. A self-making singleton
// (template !TesselKit/Prefab/MessageBox) that survives scene loads.
//
//   MessageBox::ShowMessage(Enum::MessageType::YES_NO, "Do you want to save your video?",
//                           [] { Save(); }, [] { MessageBox::HideMessage(); });
//   MessageBox::ShowLoading("Downloading", [] { Stop(); }, true);
//   MessageBox::SetProgress(0.426f);   // the bar at 0.426, the label "43%"
//
// A button only calls its stored callback; the box stays up until a callback (or other code)
// hides it or shows the next message.
#include <string>

#include "foundation/Enum.h"
#include "foundation/MonoSingleton.h"

namespace platform {
class Slider;
class Text;
}  // namespace platform

namespace TesselKit {

class MessageBox : public MonoSingleton<MessageBox> {
public:
    static void Describe(platform::TypeInfo<MessageBox>& t);

    platform::Ref<platform::SceneObject> messagePanel;
    platform::Ref<platform::SceneObject> loadingPanel;
    platform::Ref<platform::Text> messageTextBox;
    platform::Ref<platform::SceneObject> OKPanel;
    platform::Ref<platform::SceneObject> YesNoPanel;
    platform::Ref<platform::SceneObject> YesNoCancelPanel;
    platform::Ref<platform::Text> loadingTextBox;
    // Animated by the template; the box's operations leave it alone.
    platform::Ref<platform::Text> loadingDots;
    platform::Ref<platform::Text> progressLabel;
    platform::Ref<platform::Slider> loadingProgress;
    Callback yesCallback, noCallback, cancelCallback;

    // A callback not given is stored as none.
    static void ShowMessage(Enum::MessageType messageType, const std::string& message, Callback yesCallback,
                            Callback noCallback = nullptr, Callback cancelCallback = nullptr);
    // Keeps the yes and no callbacks; shows the progress bar only with `showProgress`.
    static void ShowLoading(const std::string& message, Callback cancelCallback, bool showProgress = false);
    // Progress from 0 to 1 (clamped); ignored while the progress bar is hidden.
    static void SetProgress(float progress);
    // The bar's value while it is shown, else 0.
    static float GetProgress();
    static void HideMessage();

    // The template's buttons: OK and both yes buttons, both no buttons, both cancel buttons.
    void YesButtonOnClick();
    void NoButtonOnClick();
    void CancelButtonOnClick();

    // "43%": progress x 100 rounded to the nearest whole number (halves away from zero).
    static std::string ProgressText(float progress);

private:
    // Hides every panel and empties the bar; the callbacks stay.
    void ResetPanels();
    bool ProgressShown() const;
};

}  // namespace TesselKit
