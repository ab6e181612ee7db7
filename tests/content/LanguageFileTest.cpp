/*
 * Checks the parts of language handling that need no server: copying a parsed file into
 * LanguageData, choosing between a translated entry and its English counterpart, and turning an
 * update stamp into a number. The first two tests load JSON fixtures through Read; the stamp test
 * works on literals alone.
 */
#include <gtest/gtest.h>

#include "content/LanguageFile.h"
#include "platform/folders/TestFolders.h"

using namespace TesselKit;
using platform::testing::ReadText;
using Strings = std::vector<std::string>;

namespace {

cntDinos Read(const std::string& name) {
    // A fixture that does not parse is recorded as a failure, and the caller still gets an empty
    // cntDinos to work on.
    auto file = FromJson<cntDinos>(ReadText(std::string(KESTREL_TEST_FIXTURES) + "/" + name));
    EXPECT_TRUE(file) << name;
    return file.value_or(cntDinos{});
}

TEST(LanguageFileTest, LanguageDataCopiesTheArraysAndTheStampOnlyWhenAsked) {
    cntDinos file = Read("jpn.json");
    // Set to 1 so that the check for 0 below can tell a skipped copy from a copied 0.
    file.rtl = 1;
    const LanguageData english = LanguageData::From(file, false);
    EXPECT_EQ(english.dinoName, file.NAME);
    EXPECT_EQ(english.funFact, file.FUN_FACT);
    EXPECT_EQ(english.description, file.DESC);
    EXPECT_EQ(english.dietary, file.DIETARY);
    EXPECT_EQ(english.subclass, file.SUBCLASS);
    EXPECT_EQ(english.ui, file.ui);
    EXPECT_EQ(english.update, "");
    EXPECT_EQ(english.rtl, 0);  // never copied
    EXPECT_EQ(LanguageData::From(file, true).update, "1700000101");
}

TEST(LanguageFileTest, UntranslatedAndMissingEntriesShowTheEnglishOne) {
    const cntDinos jpn = Read("jpn.json");
    const cntDinos eng = Read("eng.json");
    // jpn's ui is shorter than eng's, and "-" marks what is not translated.
    const Strings ui = {TranslatedOrEnglish(jpn.ui, eng.ui, 0), TranslatedOrEnglish(jpn.ui, eng.ui, 1),
                        TranslatedOrEnglish(jpn.ui, eng.ui, 2), TranslatedOrEnglish(jpn.ui, eng.ui, 3)};
    EXPECT_EQ(ui, (Strings{"あそぶ", "Library", "Settings", ""}));
    EXPECT_EQ(TranslatedOrEnglish(jpn.NAME, eng.NAME, 1), "Triceratops");
    EXPECT_EQ(TranslatedOrEnglish(jpn.DIETARY, eng.DIETARY, 1), "草食");
    // The entry at index 0 exists but is empty, and it is returned as it stands instead of falling
    // back to "a".
    EXPECT_EQ(TranslatedOrEnglish({"", "--"}, {"a", "b"}, 0), "");  // only a single hyphen means untranslated
    EXPECT_EQ(TranslatedOrEnglish({"", "--"}, {"a", "b"}, 1), "--");
}

TEST(LanguageFileTest, StampsCompareByTheirFirstTenDigits) {
    // 2147483647 is the largest std::int32_t, so one more gives nullopt instead of wrapping. A
    // sign or a leading space takes one of the ten places and is refused as a non-digit.
    const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
        {"1700000101", 1700000101},
        {"1700000101999", 1700000101},  // only the first ten count
        {"0000000042", 42},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},  // does not fit
        {"9999999999", std::nullopt},
        {"170000010", std::nullopt},  // too short
        {"", std::nullopt},
        {"17000001x1", std::nullopt},
        {"-170000010", std::nullopt},
        {" 1700000101", std::nullopt},
    };
    for (const auto& [stamp, value] : cases) EXPECT_EQ(ReadStamp(stamp), value) << stamp;
    EXPECT_GT(*ReadStamp("1700000102"), *ReadStamp("1700000101"));
}

}  // namespace
