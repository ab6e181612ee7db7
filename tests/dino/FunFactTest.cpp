// The fun fact: looked up in the current language with English where that lacks it, and shown
// right to left for Persian, Arabic and Hebrew.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "DinoTest.h"
#include "content/LocalDataManager.h"
#include "dino/btn_FFact.h"
#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {

using TesselKit::Tesselang::LanguagesData;

// Language data with one dinosaur and its fun fact. The texts go into the JSON unescaped, so they
// must hold no quote, backslash or line break.
LanguagesData Texts(const std::string& lang, const std::string& dinosaur, const std::string& fact) {
    const std::string json = R"({"update":"1700000000","data":[{"item_name":")" + dinosaur +
                             R"(","items":[{"key":"name","value":"x"},{"key":"fun_fact","value":")" + fact + R"("}]}]})";
    return LanguagesData(LanguagesData::FromText{}, json, lang);
}

// Counts the bytes that do not have the form 10xxxxxx, which in valid UTF-8 are the first bytes of
// the characters: é is C3 A9 and counts once. Invisible characters such as the zero width
// non-joiners of the Persian text count as well.
std::size_t CodePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
    return n;
}

const std::string kEnglish = "It had the strongest bite of any land animal.";
const std::string kPersian = "گاز گرفتن او از همه جانوران خشکی قوی‌تر بود و دندان‌هایش بزرگ بودند";
const std::string kArabic = "كانت عضته أقوى من عضة أي حيوان بري آخر عاش على اليابسة";
const std::string kHebrew = "הנשיכה שלו הייתה החזקה ביותר מכל חיות היבשה שחיו אי פעם";

// Room for 30 characters of 10 pixels, so each of the three right-to-left texts needs more than
// one line.
constexpr float kLabelWidth = 300;

// A button that toggles a panel with a text label. The button lies outside the panel, so it stays
// active while the panel is closed.
class FunFactTest : public dino_test::DinoTest {
protected:
    FunFactTest() {
        platform::SceneObject* canvas = MakeCanvas();
        platform::RectTransform* button = MakeRect("FunFact", canvas, {500, 300}, {80, 80});
        fact = button->gameObject().AddComponent<btn_FFact>();
        fact->ren = button->gameObject().AddComponent<platform::Image>();
        closed = std::make_shared<platform::Sprite>();
        opened = std::make_shared<platform::Sprite>();
        // The order matters: the first sprite is expected while the panel is closed, the second
        // while it is open.
        fact->yha = {closed, opened};
        platform::RectTransform* panel = MakeRect("Panel", canvas, {0, 0}, {800, 300});
        // Starts closed, so the first bFFact() of a test opens the panel.
        panel->gameObject().SetActive(false);
        fact->PFFact = &panel->gameObject();
        platform::RectTransform* label = MakeRect("Text", &panel->gameObject(), {0, 0}, {kLabelWidth, 260});
        text = label->gameObject().AddComponent<platform::Text>();
        text->fontSize = 20;
        fact->fFact = text;
        // The key the button looks up; it has to match the item name the tests load.
        btn_FFact::displayed = "tyrannosaurus";
    }
    void SetLang(const std::string& lang) { platform::Prefs::SetString(TesselKit::PrefKeys::kLang, lang); }

    btn_FFact* fact = nullptr;
    platform::Text* text = nullptr;
    std::shared_ptr<platform::Sprite> closed, opened;
};

TEST_F(FunFactTest, RightToLeftLanguagesAreConvertedAndBrokenIntoLinesOthersWrapAsTheyAre) {
    struct Case {
        std::string lang, fact;
        bool rtl;
    };
    const Case cases[] = {
        {"per", kPersian, true}, {"ara", kArabic, true}, {"heb", kHebrew, true},
        {"eng", kEnglish, false}, {"jpn", "噛む力は陸上動物で最強でした。", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        LocalDataManager::langData[c.lang] = Texts(c.lang, "tyrannosaurus", c.fact);
        SetLang(c.lang);
        fact->bFFact();
        // The first call opens the panel and fills it. factinfo keeps the text as it was loaded,
        // while the label may show a converted form.
        ASSERT_TRUE(fact->PFFact->activeSelf());
        EXPECT_EQ(fact->factinfo, c.fact);
        EXPECT_EQ(fact->ren->sprite, opened);
        if (!c.rtl) {
            EXPECT_EQ(text->text, c.fact);
            EXPECT_EQ(text->alignment, platform::TextAnchor::UpperLeft);
            EXPECT_EQ(text->horizontalOverflow, platform::HorizontalWrapMode::Wrap);
        } else {
            EXPECT_EQ(text->alignment, platform::TextAnchor::UpperRight);
            EXPECT_EQ(text->horizontalOverflow, platform::HorizontalWrapMode::Overflow);
            EXPECT_NE(text->text, c.fact);
            // Broken into lines that fit the label's width and fill it (10 pixels a character at
            // size 20 without a text measurer); the space at a break is not counted.
            std::istringstream lines(text->text);
            std::string line;
            int count = 0;
            float longest = 0;
            while (std::getline(lines, line)) {
                ++count;
                while (!line.empty() && line.back() == ' ') line.pop_back();
                while (!line.empty() && line.front() == ' ') line.erase(0, 1);  // the break's space, drawn first
                const float width = 10.f * static_cast<float>(CodePoints(line));
                EXPECT_LE(width, kLabelWidth) << line;
                longest = std::max(longest, width);
            }
            EXPECT_GE(count, 2) << text->text;
            // Above 180 pixels, so at least one line has more than 18 characters. This catches a
            // wrap width that is only a fraction of the label's.
            EXPECT_GT(longest, kLabelWidth * 0.6f) << "lines as wide as the label, not a part of it: " << text->text;
            // Each break adds one newline to the count: a text of 70 characters in three lines
            // counts 72, less 2 is 70 again. The spaces at the breaks must therefore still be in
            // the text.
            EXPECT_EQ(CodePoints(text->text) - (count - 1), CodePoints(c.fact)) << "no character lost";
        }
        fact->bFFact();  // closes
        EXPECT_FALSE(fact->PFFact->activeSelf());
        // Closing leaves a single space in the label, unlike opening without data, which leaves an
        // empty string.
        EXPECT_EQ(text->text, " ");
        EXPECT_EQ(fact->ren->sprite, closed);
    }
}

TEST_F(FunFactTest, TheCurrentLanguageFallsBackToEnglishTextByText) {
    LocalDataManager::langData["eng"] = Texts("eng", "tyrannosaurus", kEnglish);
    struct Case {
        std::string lang;
        std::optional<std::string> own;  // the language's text, none: no item at all
        std::string expected;
    };
    // A dash, an empty text and a missing item count alike as no text of its own.
    const Case cases[] = {
        {"spa", std::string("Tenía la mordida más fuerte."), "Tenía la mordida más fuerte."},
        {"fra", std::string("-"), kEnglish},
        {"ind", std::string(""), kEnglish},
        {"zho", std::nullopt, kEnglish},
        {"jpn", std::nullopt, kEnglish},
    };
    for (const Case& c : cases) {
        // Without its own text the language is still loaded, but with another dinosaur, so it is
        // the item that is missing and not the language.
        if (c.own) LocalDataManager::langData[c.lang] = Texts(c.lang, "tyrannosaurus", *c.own);
        else LocalDataManager::langData[c.lang] = Texts(c.lang, "triceratops", "other");
        SetLang(c.lang);
        EXPECT_EQ(btn_FFact::FunFactOf("tyrannosaurus"), c.expected) << c.lang;
    }
    // Neither the last language set nor English has this item, and the result is an empty string.
    EXPECT_EQ(btn_FFact::FunFactOf("nosuchdino"), "");
}

TEST_F(FunFactTest, WithNoLanguageDataThePanelOpensEmpty) {
    SetLang("eng");
    // Nothing was loaded, so both the current language and the English fallback are absent; the
    // panel must still open.
    fact->bFFact();
    EXPECT_TRUE(fact->PFFact->activeSelf());
    EXPECT_EQ(fact->factinfo, "");
    EXPECT_EQ(text->text, "");
}

}  // namespace
