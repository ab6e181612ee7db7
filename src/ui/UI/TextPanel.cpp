/*
 * Writes a dialog's title and content lines into its labels, skipping null labels.
 */
#include "ui/UI/TextPanel.h"

#include "foundation/CollectionUtility.h"
#include "platform/log/Log.h"
#include "platform/ui/Text.h"

namespace TesselKit::UI {
namespace {

void Write(platform::Text* label, const std::string& text) {
    if (!label) return;
    label->text = text;
    // The string is assigned directly to the field, so the label is marked dirty to be rebuilt
    // with it.
    label->SetAllDirty();
}

}  // namespace

void TextPanel::Describe(platform::TypeInfo<TextPanel>& t) {
    t.Field("title", &TextPanel::title).Field("contents", &TextPanel::contents);
}

void TextPanel::SetText(const std::string& titleText, const std::vector<std::string>& content) {
    Write(title.get(), titleText);
    // The lambda's int argument picks the index overload, so each line it receives passes that
    // overload's range check.
    CollectionUtility::SetParameters(contents, content, [this](int i, const std::string& line) { SetText(i, line); });
}

void TextPanel::SetText(int index, const std::string& data) {
    if (index < 0 || index >= static_cast<int>(contents.size())) {
        platform::Log::Warning("TextPanel " + gameObject().Path() + ": no content label " + std::to_string(index));
        return;
    }
    Write(contents[index].get(), data);
}

}  // namespace TesselKit::UI
