#pragma once
// A dialog's button: a UI button and its label standing for a DialogButton. A click raises the
// DialogButton's onClick; setting the data writes its text into the label.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "ui/DialogSystem/DialogButton.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace TesselKit::UI {

class TKButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<TKButton>& t);

    platform::Ref<platform::Button> buttonComponent;
    platform::Ref<platform::Text> textComponent;
    DialogSystem::DialogButton data;

    const DialogSystem::DialogButton& Data() const { return data; }
    void SetData(DialogSystem::DialogButton value);

    void Awake() override;

private:
    void Clicked();
};

}  // namespace TesselKit::UI
