#pragma once
// The get-the-cards link: opens the card seller's page (the Japanese site for Japanese) through
// the URL opener. Addresses: settings cards.pageUrl (the page is <base>dino.html) and
// cards.japanUrl (opened at its root).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_getCard : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_getCard>& t) { t.Method("getCard", &btn_getCard::getCard); }

    void getCard();
    // The page for a language code; empty when its address is not set.
    static std::string CardPage(const std::string& lang);

private:
    platform::Routine OpenPage();
};
