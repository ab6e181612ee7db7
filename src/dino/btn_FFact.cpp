/*
 * Looks up a dinosaur's fun fact and shows or hides it in a panel. Each call of bFFact fetches the
 * text for the static key displayed into factinfo, then opens or closes the panel depending on
 * whether it is active. The static lookup goes from the current language to English in langData,
 * and then to English in defaultLangData. The label's layout follows the language setting, not the
 * language of the text found.
 */
#include "dino/btn_FFact.h"

#include <algorithm>

#include "content/LocalDataManager.h"
#include "foundation/PrefKeys.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "rtl/RTL.h"

void btn_FFact::Describe(platform::TypeInfo<btn_FFact>& t) {
    t.Field("PFFact", &btn_FFact::PFFact)
        .Field("fFact", &btn_FFact::fFact)
        .Field("factinfo", &btn_FFact::factinfo)
        .Field("yha", &btn_FFact::yha)
        .Field("ren", &btn_FFact::ren)
        .Field("mLang", &btn_FFact::mLang)
        .Method("bFFact", &btn_FFact::bFFact)
        .Method("ActivateFunFactButton", &btn_FFact::ActivateFunFactButton)
        .Method("DeactivateFunFactButton", &btn_FFact::DeactivateFunFactButton);
}

namespace {

bool Missing(const std::string& text) {
    // getText answers "no item" / "no key" for what is not there.
    return text.empty() || text == "-" || text == "no item" || text == "no key";
}

// Each kind of absence, from an unknown language to a placeholder text, comes back as "", so
// callers have one test to make.
std::string FactIn(const std::map<std::string, TesselKit::Tesselang::LanguagesData>& table, const std::string& lang,
                   const std::string& dinosaur) {
    const auto it = table.find(lang);
    if (it == table.end()) return "";
    // Asked without getItem, which warns about every dinosaur a language lacks.
    const auto& names = it->second.itemNames();
    if (std::find(names.begin(), names.end(), dinosaur) == names.end()) return "";
    std::string text = it->second.getText(dinosaur, "fun_fact");
    return Missing(text) ? "" : text;
}

std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte Arabic letter
    // counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

bool RightToLeft(const std::string& lang) { return lang == "per" || lang == "ara" || lang == "heb"; }

void ShowSprite(const platform::Ref<platform::Image>& image, const std::vector<std::shared_ptr<platform::Sprite>>& s,
                std::size_t i) {
    // An index outside the list leaves the image as it is.
    if (image && i < s.size()) image->sprite = s[i];
}

}  // namespace

std::string btn_FFact::EnglishFunFactOf(const std::string& dinosaur) {
    std::string text = FactIn(LocalDataManager::langData, "eng", dinosaur);
    if (text.empty()) text = FactIn(LocalDataManager::defaultLangData, "eng", dinosaur);
    return text;
}

std::string btn_FFact::FunFactOf(const std::string& dinosaur) {
    const std::string lang = platform::Prefs::GetString(TesselKit::PrefKeys::kLang);
    std::string text = FactIn(LocalDataManager::langData, lang, dinosaur);
    return text.empty() ? EnglishFunFactOf(dinosaur) : text;
}

void btn_FFact::Start() {
    // A reference set beforehand is kept; otherwise the first mainLang found in root order is
    // used.
    if (mLang || !gameObject().scene()) return;
    for (const auto& root : gameObject().scene()->rootObjects())
        if (mainLang* found = root->GetComponentInChildren<mainLang>(true)) {
            mLang = found;
            return;
        }
}

void btn_FFact::FillLabel(platform::Text& label, const std::string& fact) {
    const std::string lang = platform::Prefs::GetString(TesselKit::PrefKeys::kLang);
    if (RightToLeft(lang)) {
        float width = 0;
        if (auto* rect = dynamic_cast<platform::RectTransform*>(&label.transform())) width = rect->rect().width;
        const int size = label.fontSize;
        const RTLService::RTL::Measure measure = [size](std::string_view s) {
            // Without a measuring function each character counts as half the font size: 10
            // characters at size 20 make 100.
            return platform::Text::widthOf ? platform::Text::widthOf(s, static_cast<float>(size), platform::FontStyle::Normal)
                                           : 0.5f * static_cast<float>(size) * static_cast<float>(CodePoints(s));
        };
        label.text = RTLService::RTL::ConvertWordWrap(fact, width, measure, RTLService::RTL::NumberFormat::Context, false);
        label.alignment = platform::TextAnchor::UpperRight;
        // The converted text already has its line breaks, so the label must not wrap it a second
        // time.
        label.horizontalOverflow = platform::HorizontalWrapMode::Overflow;
    } else {
        label.text = fact;
        label.alignment = platform::TextAnchor::UpperLeft;
        label.horizontalOverflow = platform::HorizontalWrapMode::Wrap;
    }
}

void btn_FFact::bFFact() {
    factinfo = mLang ? mLang->getTFact(displayed) : FunFactOf(displayed);
    // Missing also catches the "no item" and "no key" answers, so neither of them reaches the
    // label as if it were a fact.
    if (Missing(factinfo)) factinfo = EnglishFunFactOf(displayed);
    if (PFFact && PFFact->activeSelf()) DeactivateFunFactButton();
    else ActivateFunFactButton();
}

void btn_FFact::ActivateFunFactButton() {
    if (PFFact) PFFact->SetActive(true);
    // Shows what bFFact last fetched; called on its own, this method does not look the fact up
    // anew.
    if (fFact) FillLabel(*fFact, factinfo);
    ShowSprite(ren, yha, 1);
}

void btn_FFact::DeactivateFunFactButton() {
    if (PFFact) PFFact->SetActive(false);
    if (fFact) fFact->text = " ";
    ShowSprite(ren, yha, 0);
}
