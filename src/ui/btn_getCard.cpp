/*
 * Picks the card page by language, records the selection, opens the page and then hides the parent
 * object.
 */
#include "ui/btn_getCard.h"

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Application.h"
#include "platform/folders/Settings.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

std::string btn_getCard::CardPage(const std::string& lang) {
    if (lang == "jpn") return platform::Settings::Get("cards.japanUrl");
    std::string base = platform::Settings::Get("cards.pageUrl");
    // This check must precede back(), which is undefined on an empty string. A base ending in
    // "cards" or "cards/" gives "cards/dino.html" either way.
    if (base.empty()) return {};
    if (base.back() != '/') base += '/';
    return base + "dino.html";
}

void btn_getCard::getCard() {
    platform::Log::Info("getcard");
    StartRoutine(OpenPage());
}

platform::Routine btn_getCard::OpenPage() {
    const std::string page = CardPage(platform::Prefs::GetString(TesselKit::PrefKeys::kLang));
    // Recorded before the address is checked, so a selection counts even when no page can be
    // opened.
    TesselKit::Analytics::FirebaseManager::CurrentAnalytics().SelectMenuGetTheCard();
    if (page.empty()) platform::Log::Error("The card page address is not set (settings cards.pageUrl, cards.japanUrl)");
    else platform::Application::OpenURL(page);
    platform::Log::Info("Open URL");
    co_await platform::NextFrame();
    if (platform::SceneObject* p = gameObject().parent()) p->SetActive(false);
}
