/*
 * Checks how a LanguagesData table is filled and queried: from the language files of a content
 * folder, from a JSON text, and by repeated loads into one object. The fixture points the
 * process-wide Folders at a content folder before each test and resets it afterwards, so a
 * constructor that reads files sees the folder configured last. Where whole log lines are
 * compared, count and order count too, so a capture has to be created before the call whose lines
 * it should hold. In-memory texts are built as LangJsonData and serialised with ToJson.
 */
#include <gtest/gtest.h>

#include "content/LanguagesData.h"
#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

using namespace TesselKit::Tesselang;
using platform::LogLevel;
using platform::ScopedLogCapture;
using platform::testing::TempDir;
using platform::testing::WriteText;
using Strings = std::vector<std::string>;

namespace {

// A localised JSON text of items given as {item, {key, value, key, value, ...}}.
std::string Text(std::vector<std::pair<std::string, Strings>> items, const std::string& update = "") {
    LangJsonData data;
    data.update = update;
    for (auto& [name, pairs] : items) {
        LangJsonItem item{name, {}};
        // The bound i + 1 < size drops a trailing key that has no value: {"k", "v", "x"} gives one
        // pair. Repeated keys stay in the text as given, which the test on duplicates relies on.
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) item.items.push_back({pairs[i], pairs[i + 1]});
        data.data.push_back(std::move(item));
    }
    return TesselKit::ToJson(data);
}

// One log entry as a plain value. The defaulted equality compares both fields, so EXPECT_EQ on two
// vectors checks count, order, level and wording at once.
struct Line {
    LogLevel level;
    std::string text;
    bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(platform::LogCapture& capture) {
    std::vector<Line> lines;
    for (const auto& l : capture.Lines()) lines.push_back({l.level, l.text});
    return lines;
}

class LanguagesDataTest : public ::testing::Test {
protected:
    void SetUp() override { UseContent(std::string(KESTREL_TEST_FIXTURES) + "/content"); }
    void TearDown() override { platform::Folders::Configure({}); }
    // A test that needs another folder calls this again before it constructs a LanguagesData; the
    // data folder stays inside the test's temporary folder either way.
    void UseContent(const std::filesystem::path& dir) {
        platform::FolderOptions options;
        options.contentDir = dir;
        options.dataDir = tmp / "data";
        platform::Folders::Configure(options);
    }
    // Spells out the path a LanguagesData is expected to report, since filePath is compared as a
    // whole string; name includes prefix, language and extension.
    std::string Builtin(const std::string& name) const {
        return std::string(KESTREL_TEST_FIXTURES) + "/content/StreamingAssets/language/" + name;
    }
    // As a member it outlives TearDown, so Folders has stopped pointing into it before it is
    // destroyed.
    TempDir tmp;
};

TEST_F(LanguagesDataTest, AnObjectThatHasReadNothingIsAnEmptyTable) {
    ScopedLogCapture log;
    LanguagesData data;
    EXPECT_EQ(data.lang(), "eng");
    EXPECT_EQ(data.filePrefix(), "dino");
    EXPECT_TRUE(log->Lines().empty());  // reads nothing
    EXPECT_EQ(data.getItem("ui"), nullptr);
    // The log was empty just before getItem, so this line comes from that one call. The getText
    // calls follow the comparison, and what they log is not checked here.
    EXPECT_EQ(Lines(*log), (std::vector<Line>{{LogLevel::Warning, "item ui not found in dictionary"}}));
    EXPECT_EQ(data.getText("ui", "p_wait"), "no item");
    EXPECT_EQ(data.getText("p_wait"), "");
    // With no record read there is no stamp, which ends in the same exception as a stamp that is
    // not a number.
    EXPECT_THROW(data.lastUpdate(), std::invalid_argument);
}

TEST_F(LanguagesDataTest, ReadsTheBuiltinFilesOfALanguage) {
    // Has to exist before the constructor runs, because the availability line is logged during
    // construction.
    ScopedLogCapture log;
    LanguagesData data("jpn");
    EXPECT_EQ(Lines(*log), (std::vector<Line>{{LogLevel::Info, "language jpn availability : True"}}));
    EXPECT_EQ(data.lang(), "jpn");
    EXPECT_EQ(data.getText("ui", "p_wait"), "お待ちください ...");
    EXPECT_EQ(data.getText("trex", "name"), "ティラノサウルス");
    EXPECT_EQ(data.filePath(), Builtin("dino_jpn_desc.json"));  // the file read last
    // The stamp also follows the record read last; the Initialize test shows it with stamps 5 and
    // 7 giving 7.
    EXPECT_EQ(data.lastUpdate(), 1700000102u);
    EXPECT_EQ(data.itemNames(), (Strings{"ui", "trex"}));
}

// Which files a language gets, and the exact lines that say so.
TEST_F(LanguagesDataTest, MissingFilesFallBackToEnglishFileByFile) {
    struct Case {
        std::string lang;
        std::vector<Line> lines;
        // One text from each file: pWait tells which "_ui" file was read, trexDietary which
        // "_desc" file.
        std::string pWait, trexDietary;
    };
    // The two log lines are independent. Availability follows the "_ui" file and the switch line
    // the "_desc" file: ind has only a "_desc" file and gets False without a switch, spa has only
    // a "_ui" file and gets True with one, fra has neither and gets False with one.
    const Case cases[] = {
        // No "_ui" file but an own "_desc" file: English interface texts, own dinosaur texts.
        {"ind", {{LogLevel::Info, "language ind availability : False"}}, "Please wait ...", "Karnivora"},
        {"spa",
         {{LogLevel::Info, "language spa availability : True"}, {LogLevel::Warning, "switch spa to eng"}},
         "Espere por favor ...",
         "Carnivore"},
        {"fra",
         {{LogLevel::Info, "language fra availability : False"}, {LogLevel::Warning, "switch fra to eng"}},
         "Please wait ...",
         "Carnivore"},
    };
    for (const Case& c : cases) {
        // A new capture for each row, so the comparison sees only the lines of that row's
        // construction.
        ScopedLogCapture log;
        LanguagesData data(c.lang, "dino");
        EXPECT_EQ(Lines(*log), c.lines) << c.lang;
        EXPECT_EQ(data.lang(), c.lang);  // stays, even where English files were read
        EXPECT_EQ(data.getText("ui", "p_wait"), c.pWait) << c.lang;
        EXPECT_EQ(data.getText("trex", "dietary"), c.trexDietary) << c.lang;
    }
}

TEST_F(LanguagesDataTest, AHostileLanguageCodeReadsTheEnglishFilesOnly) {
    // A content folder where "dino_" + code + "_ui.json" would lead out of it to tmp/evil_ui.json.
    const auto language = tmp / "content/StreamingAssets/language";
    // The "dino_" directory lets the path resolve on disk: from it the four ".." steps lead to
    // language, StreamingAssets, content and tmp, where evil_ui.json lies. Without it the files
    // could not be opened through that path, and the test would pass even if the code were used in
    // a file name.
    std::filesystem::create_directories(language / "dino_");
    // The fallback reads from the configured content folder, so the English files have to be there
    // as well.
    for (const char* name : {"dino_eng_ui.json", "dino_eng_desc.json"})
        std::filesystem::copy_file(Builtin(name), language / name);
    WriteText(tmp / "evil_ui.json", Text({{"ui", {"p_wait", "owned"}}}));
    WriteText(tmp / "evil_desc.json", Text({{"trex", {"name", "owned"}}}));
    UseContent(tmp / "content");
    const std::string code = "/../../../../evil";
    ScopedLogCapture log;
    LanguagesData data(code);
    EXPECT_EQ(Lines(*log), (std::vector<Line>{
                               {LogLevel::Error, "language code \"" + code +
                                                     "\" is not 2 to 8 lower-case letters; reading the English files"},
                               {LogLevel::Info, "language " + code + " availability : False"},
                               {LogLevel::Warning, "switch " + code + " to eng"}}));
    EXPECT_EQ(data.getText("ui", "p_wait"), "Please wait ...");
    EXPECT_EQ(data.getText("trex", "name"), "T. rex");
}

TEST_F(LanguagesDataTest, AMissingEnglishFallbackFailsTheConstruction) {
    // The only file in this folder. jpn finds its "_ui" file but no "_desc" file in Japanese or
    // English, while ind lacks a "_ui" file in either language.
    WriteText(tmp / "content/StreamingAssets/language/dino_jpn_ui.json", Text({{"ui", {"p_wait", "x"}}}));
    UseContent(tmp / "content");
    EXPECT_THROW(LanguagesData("jpn"), LanguagesDataError);  // no desc of its own, no English desc
    EXPECT_THROW(LanguagesData("ind"), LanguagesDataError);  // no ui at all
    EXPECT_THROW(LanguagesData("eng", "../dino"), LanguagesDataError);
}

TEST_F(LanguagesDataTest, TheTextConstructorReadsTheTextOrElseTheBuiltinFiles) {
    ScopedLogCapture log;
    LanguagesData fromText(LanguagesData::FromText{}, Text({{"ui", {"p_wait", "Bitte warten"}}}), "deu");
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(fromText.lang(), "deu");
    EXPECT_EQ(fromText.getText("p_wait"), "Bitte warten");
    // A given text stands alone: trex is not filled in from the built-in files, although they have
    // it.
    EXPECT_EQ(fromText.getText("trex", "name"), "no item");

    // Both nullopt and an empty string count as no text, so each of the two objects reads the
    // built-in files and logs its own availability line, hence two equal lines at the end.
    LanguagesData none(LanguagesData::FromText{}, std::nullopt, "jpn");
    LanguagesData empty(LanguagesData::FromText{}, std::string(), "jpn");
    EXPECT_EQ(none.getText("trex", "name"), "ティラノサウルス");
    EXPECT_EQ(empty.getText("trex", "name"), "ティラノサウルス");
    EXPECT_EQ(log->Texts(LogLevel::Info), (Strings{"language jpn availability : True", "language jpn availability : True"}));
}

TEST_F(LanguagesDataTest, LookupResults) {
    LanguagesData data;
    data.LoadJson("eng", Text({{"ui", {"p_wait", "Please wait ...", "empty", ""}}, {"trex", {"name", "T. rex"}}}));
    ScopedLogCapture log;
    EXPECT_EQ(data.getText("ui", "p_wait"), "Please wait ...");
    // An empty value is still a found value and does not turn into "no key".
    EXPECT_EQ(data.getText("ui", "empty"), "");
    // The key exists, but in trex; with an item named, no other item is searched.
    EXPECT_EQ(data.getText("ui", "name"), "no key");
    // Unlike getItem, getText reports a miss only through its result: the empty log at the end of
    // the test covers these misses too.
    EXPECT_EQ(data.getText("stego", "name"), "no item");
    EXPECT_EQ(data.getText("p_wait"), "Please wait ...");  // found without naming the item
    // Without an item name a miss gives "", so the caller cannot tell it from a key whose value is
    // empty.
    EXPECT_EQ(data.getText("fun_fact"), "");
    const auto* trex = data.getItem("trex");
    ASSERT_NE(trex, nullptr);
    EXPECT_EQ(trex->at("name"), "T. rex");
    EXPECT_TRUE(log->Lines().empty());  // lookups that find something log nothing
}

TEST_F(LanguagesDataTest, ItemsAccumulateAndAReplacedItemKeepsItsPlace) {
    LanguagesData data;
    data.LoadJson("eng", Text({{"first", {"k", "first", "only_first", "1"}}, {"second", {"k", "second"}}}));
    EXPECT_EQ(data.getText("k"), "second");  // the item added last wins
    // The next text replaces "first" whole, but "first" keeps its place before "second".
    data.LoadJson("eng", Text({{"first", {"k", "first again"}}}));
    EXPECT_EQ(data.itemNames(), (Strings{"first", "second"}));
    // Place decides, not the time of loading: "first" was loaded more recently, but "second" still
    // stands last and is the one found.
    EXPECT_EQ(data.getText("k"), "second");
    EXPECT_EQ(data.getText("first", "k"), "first again");
    EXPECT_EQ(data.getText("first", "only_first"), "no key");
    // A new name goes to the end of the list, so its "k" now hides the one in "second".
    data.LoadJson("eng", Text({{"third", {"k", "third"}}}));
    EXPECT_EQ(data.getText("k"), "third");
}

TEST_F(LanguagesDataTest, WithinOneTextTheLaterItemAndTheLaterPairWin) {
    LanguagesData data;
    // The second trex replaces the first together with its desc, and inside it B overrides A.
    data.LoadJson("eng", Text({{"trex", {"name", "first", "desc", "d"}}, {"trex", {"name", "A", "name", "B"}}}));
    EXPECT_EQ(data.getText("trex", "name"), "B");
    EXPECT_EQ(data.getText("trex", "desc"), "no key");  // the second item alone remains
    EXPECT_EQ(data.itemNames(), Strings{"trex"});
}

TEST_F(LanguagesDataTest, ATextThatIsNotLocalisedJsonChangesNothing) {
    LanguagesData data;
    data.LoadJson("eng", Text({{"ui", {"p_wait", "Please wait ..."}}}, "1700000001"));
    // Each expected line is only a beginning: the check cuts the logged text to this length and
    // leaves the rest open. The messages name eng because Initialize is given an empty language
    // and so keeps the one set before, and they name the place in the document, such as
    // data[0].items.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "localised JSON of eng cannot be read: not valid JSON"},
        {"[]", "localised JSON of eng cannot be read: expected a JSON object, got an array"},
        {R"({"data": {"item_name": "ui"}})", "localised JSON of eng cannot be read: data: expected an array, got an object"},
        {R"({"update": "1", "data": [{"item_name": "ui", "items": "p_wait"}]})",
         "localised JSON of eng cannot be read: data[0].items: expected an array, got a string"},
    };
    // The same object goes through every row, so damage done by one text would also show in the
    // rows after it.
    for (const auto& [text, line] : cases) {
        ScopedLogCapture log;
        data.Initialize(text, "");
        EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u) << text;
        EXPECT_EQ(log->Texts(LogLevel::Error).at(0).substr(0, line.size()), line);
        EXPECT_EQ(data.getText("ui", "p_wait"), "Please wait ...");
        EXPECT_EQ(data.lastUpdate(), 1700000001u);  // the record last read is still the good one
    }
}

TEST_F(LanguagesDataTest, InitializeSetsTheLanguageOnlyWhenGivenAndReadsEachText) {
    LanguagesData data;
    data.Initialize(Text({{"trex", {"name", "T. rex"}}}), "jpn");
    EXPECT_EQ(data.lang(), "jpn");
    // An empty text with an empty language changes nothing: neither jpn nor trex is lost.
    data.Initialize(std::string(), "");
    EXPECT_EQ(data.lang(), "jpn");
    EXPECT_EQ(data.getText("trex", "name"), "T. rex");
    // The texts are read in order: the first replaces trex, the second adds ui, and its stamp 7
    // takes the place of 5.
    data.Initialize(std::vector<std::string>{Text({{"trex", {"name", "ティラノサウルス"}}}, "5"),
                                             Text({{"ui", {"p_wait", "お待ちください"}}}, "7")},
                    "ara");
    EXPECT_EQ(data.lang(), "ara");
    EXPECT_EQ(data.getText("trex", "name"), "ティラノサウルス");
    EXPECT_EQ(data.getText("ui", "p_wait"), "お待ちください");
    EXPECT_EQ(data.lastUpdate(), 7u);
    // LoadJson sets the language even when the text holds no items.
    data.LoadJson("heb", Text({}));
    EXPECT_EQ(data.lang(), "heb");
}

TEST_F(LanguagesDataTest, LastUpdateReadsTheStampAsAnUnsignedNumber) {
    // The range is that of std::uint32_t: 4294967295 is the largest value accepted, and 4294967296
    // below is one too many.
    const std::pair<std::string, std::optional<std::uint32_t>> good[] = {
        {"0", 0u}, {"1700000001", 1700000001u}, {"4294967295", 4294967295u}};
    for (const auto& [stamp, value] : good) {
        LanguagesData data;
        data.LoadJson("eng", Text({}, stamp));
        EXPECT_EQ(data.lastUpdate(), *value) << stamp;
    }
    // The stamp must consist of digits throughout. std::stoul would take " 12", "+5" and "-1" and
    // would stop quietly at the point in "1.5", so it cannot stand in for this parsing by itself.
    for (const char* stamp : {"", "abc", "-1", " 12", "12 ", "+5", "1.5"}) {
        LanguagesData data;
        data.LoadJson("eng", Text({}, stamp));
        EXPECT_THROW(data.lastUpdate(), std::invalid_argument) << stamp;
    }
    // The second stamp does not fit 64 bits either, so parsing into a wider integer and comparing
    // afterwards would not be enough to report it as out of range.
    for (const char* stamp : {"4294967296", "99999999999999999999"}) {
        LanguagesData data;
        data.LoadJson("eng", Text({}, stamp));
        EXPECT_THROW(data.lastUpdate(), std::out_of_range) << stamp;
    }
}

}  // namespace
