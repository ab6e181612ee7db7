/*
 * Holds the text of an input field and edits it from key presses while the field is focused.
 * SetText, ProcessText and the key handling go through Apply, which enforces the limit, updates
 * the display and reports changes. Focus begins with ActivateInputField and ends on Return,
 * deselection or disabling.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

// Continuation bytes in UTF-8 have the form 10xxxxxx and are skipped, so a two-byte letter counts
// once.
std::size_t CodePointCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` characters of UTF-8 text.
std::string FirstCharacters(const std::string& s, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // The cut falls on the first byte of the next character, so no character is split.
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

// Pops continuation bytes until the character's first byte is gone too; empty text stays empty.
void EraseLastCharacter(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}

}  // namespace

void InputField::Describe(TypeInfo<InputField>& t) {
    t.Base<Selectable>()
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("readOnly", &InputField::readOnly)
        .Field("text", &InputField::text_)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // Trims the stored text directly, so enabling the field does not raise onValueChanged.
    text_ = characterLimit > 0 ? FirstCharacters(text_, static_cast<std::size_t>(characterLimit)) : text_;
    Show();
}

void InputField::OnDisable() {
    // Disabling drops the focus without onEndEdit, and a deselect that comes later finds no edit
    // to end.
    focused_ = false;
    Selectable::OnDisable();
}

void InputField::SetText(const std::string& value) { Apply(value, true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Apply(value, false); }

void InputField::Apply(std::string value, bool sendCallback) {
    if (characterLimit > 0 && CodePointCount(value) > static_cast<std::size_t>(characterLimit))
        value = FirstCharacters(value, static_cast<std::size_t>(characterLimit));
    // The comparison follows the trimming, so typing into a full field changes nothing and raises
    // no event.
    if (value == text_) return;
    text_ = std::move(value);
    Show();
    if (sendCallback) onValueChanged.Invoke(text_);
}

void InputField::Show() {
    if (Text* t = textComponent.get()) t->text = text_;
    if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    focused_ = true;
    // A selection change already under way is left alone, so activating from a select handler does
    // not start a nested one.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != &gameObject() && !es->alreadySelecting())
        es->SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the callback, so a handler that deselects the field cannot raise onEndEdit a
    // second time.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::ProcessText(const std::string& typed) {
    if (!focused_ || readOnly) return;
    Apply(text_ + typed, true);
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerButton::Left) return;
    ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!focused_ || !Engine::HasCurrent()) return;
    if (Input::GetKeyDown(KeyCode::Return)) {
        DeactivateInputField();
        return;
    }
    if (readOnly) return;
    // The frame's keys are gathered in a copy and applied once, so onValueChanged fires at most
    // once for them. Backspace goes first: with "abc", Backspace and 5 in the same frame give
    // "ab5".
    std::string edited = text_;
    if (Input::GetKeyDown(KeyCode::Backspace)) EraseLastCharacter(edited);
    for (int k = static_cast<int>(KeyCode::A); k <= static_cast<int>(KeyCode::Z); ++k)
        if (Input::GetKeyDown(static_cast<KeyCode>(k))) edited.push_back(static_cast<char>(k));
    for (int d = 0; d <= 9; ++d)
        if (Input::GetKeyDown(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + d))) edited.push_back(static_cast<char>('0' + d));
    if (Input::GetKeyDown(KeyCode::Space)) edited.push_back(' ');
    Apply(edited, true);
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

}  // namespace platform
