/*
 * Works out an item and key from the object's name or the custom fields, looks the text up in the
 * stored language and writes it to the label. The lookup, the conversion and the alignment come
 * from the shared localisation functions.
 */
#include "localisation/LangText.h"

#include "foundation/PrefKeys.h"
#include "localisation/LocalisedText.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMesh.h"

void LangText::Describe(platform::TypeInfo<LangText>& t) {
    t.Field("objNameAsKey", &LangText::objNameAsKey)
        .Field("objNameAsVal", &LangText::objNameAsVal)
        .Field("customKey", &LangText::customKey)
        .Field("customVal", &LangText::customVal)
        .Field("_key", &LangText::_key)
        .Field("_val", &LangText::_val);
}

void LangText::Start() {
    // The two flags are independent; with the default values the item is "ui" and the key is the
    // object's name.
    _key = objNameAsKey ? gameObject().name() : customKey;
    _val = objNameAsVal ? gameObject().name() : customVal;
    auto* label = GetComponent<platform::Text>();
    auto* mesh = GetComponent<platform::TextMesh>();
    const std::string lang = platform::Prefs::GetString(TesselKit::PrefKeys::kLang);
    std::string failure;
    std::optional<std::string> text = localisation::Lookup(lang, _key, _val, &failure);
    if (!text) return;  // the language is not loaded: the label keeps its designed text
    // A failure does not stop the label from being set: Lookup still returned a text, the "-"
    // placeholder.
    if (!failure.empty()) platform::Log::Info("Catch: " + failure);
    const std::string shown = localisation::ForDisplay(*text);
    const bool rtl = localisation::IsRtl();
    // If the object has both kinds of text, only the Text is changed.
    if (label) {
        label->text = shown;
        label->alignment = localisation::ReadingAlignment(label->alignment, rtl);
    } else if (mesh) {
        mesh->text = shown;
        mesh->alignment = localisation::ReadingAlignment(mesh->alignment, rtl);
    }
}
