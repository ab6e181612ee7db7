#pragma once
// A one-line text entry: a click focuses it, typed characters edit the text (letters, digits,
// space and backspace from the keyboard, or whole strings from a text-input backend), Return
// or leaving it ends the edit.
#include <string>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Text;

class InputField : public Selectable, public IPointerClickHandler, public IUpdateSelectedHandler {
public:
    static void Describe(TypeInfo<InputField>& t);

    // Shows the text.
    Ref<Text> textComponent;
    // Shown while the text is empty.
    Ref<Graphic> placeholder;
    // 0: no limit (in characters).
    int characterLimit = 0;
    bool readOnly = false;
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Cut to characterLimit; onValueChanged runs when it changes.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Typed text from a backend: appended at the end (respecting the limit).
    void ProcessText(const std::string& typed);

    void OnPointerClick(PointerEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Apply(std::string value, bool sendCallback);
    void Show();

    std::string text_;
    bool focused_ = false;
};

}  // namespace platform
