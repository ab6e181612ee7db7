/*
 * Exercises an XML-backed item list through one small item type, from the first read of its
 * resource through lookups, insertion, deletion and saving to missing and damaged input. The list
 * lives in one shared instance behind static calls, so the fixture copies the reference XML over
 * the resource and drops that instance before a test, then drops it again afterwards. The next
 * access reads the file anew, which is why tests that replace the file must also forget the
 * instance before they count.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FoundationTest.h"
#include "foundation/DataContainer.h"
#include "foundation/Enum.h"
#include "platform/folders/FileUtil.h"

namespace fs = std::filesystem;
using TesselKit::Enum;

namespace {

// Laid out like the app's audio items: the base fields, an enumeration by name, a file name.
struct SoundItem : TesselKit::ItemData {
    // The same word appears in the item element, in the root ArrayOfSoundItem and in the file name
    // SoundItem.xml used below.
    static constexpr std::string_view kClassName = "SoundItem";
    static void DescribeXml(TesselKit::XmlFields<SoundItem>& x) {
        x.Base<TesselKit::ItemData>()
            .EnumField("soundType", &SoundItem::soundType, {{Enum::AudioType::SFX, "SFX"}, {Enum::AudioType::BGM, "BGM"}})
            .Field("fileName", &SoundItem::fileName);
    }
    // An item whose XML has no soundType element keeps this value.
    Enum::AudioType soundType = Enum::AudioType::SFX;
    std::string fileName;
};

using Sounds = TesselKit::DataContainer<SoundItem>;

// A read without a result becomes a visible marker, so a failed comparison prints it instead of
// the test dying on an empty optional.
std::string Read(const fs::path& p) { return platform::ReadFile(p, 1 << 20).value_or("<missing>"); }
const fs::path kFixture = fs::path(KESTREL_TEST_FIXTURES) / "content/Resources/!TesselKit/Data/SoundItem.xml";

class DataContainerTest : public foundation_test::SceneTest {
protected:
    // An earlier test may have saved over or removed the resource, so the copy must overwrite.
    // Forgetting the instance makes the first access read this copy rather than answer from a list
    // already in memory.
    DataContainerTest() {
        fs::copy_file(kFixture, Sounds::ResourceFile(), fs::copy_options::overwrite_existing);
        Sounds::ForgetInstance();
    }
    ~DataContainerTest() override { Sounds::ForgetInstance(); }
};

// The fixture has ids 1, 2 and 4, so from the third item on an id is no longer its index plus one.
// Two names differ only in letter case, and the ampersand in the other has to come out of its XML
// escape.
TEST_F(DataContainerTest, ReadsTheResourceOnFirstUse) {
    ASSERT_EQ(Sounds::Count(), 3);
    EXPECT_EQ(Sounds::GetNames(), (std::vector<std::string>{"roar", "Theme & Intro", "Roar"}));
    EXPECT_EQ(Sounds::GetIDs(), (std::vector<int>{1, 2, 4}));
    const SoundItem* theme = Sounds::GetItemByID(2);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->soundType, Enum::AudioType::BGM);
    EXPECT_EQ(theme->fileName, "");
}

TEST_F(DataContainerTest, LookupsByNameAreExactAndByIdTakeTheFirst) {
    // The argument's type chooses the lookup: a string searches the names, an int the ids, and a
    // pointer finds that very item. An int id is therefore easily mistaken for an index: id 4 is
    // at index 2.
    EXPECT_EQ(Sounds::GetIndex(std::string("roar")), 0);
    EXPECT_EQ(Sounds::GetIndex(std::string("Roar")), 2);
    EXPECT_EQ(Sounds::GetItemByName("ROAR"), nullptr) << "names differ in letter case";
    EXPECT_EQ(Sounds::GetItemByName("Roar")->fileName, "roar_02");
    EXPECT_EQ(Sounds::GetIndex(4), 2);
    EXPECT_EQ(Sounds::GetIndex(3), -1);
    EXPECT_EQ(Sounds::GetItemByID(3), nullptr);
    EXPECT_EQ(Sounds::GetItem(-1), nullptr);
    EXPECT_EQ(Sounds::GetItem(3), nullptr);
    const SoundItem* second = Sounds::GetItem(1);
    EXPECT_EQ(Sounds::GetIndex(second), 1);
    SoundItem stranger;
    EXPECT_EQ(Sounds::GetIndex(&stranger), -1);
    // The ids now read 1, 2, 1, so the search has to stop at index 0.
    Sounds::Instance().data[2].id = 1;
    EXPECT_EQ(Sounds::GetItemByID(1)->name, "roar") << "the first with the id";
}

// The new id is the last item's id plus one, not the highest plus one, and the list is sorted by
// id afterwards. For {1, 9, 7} that gives 7 + 1 = 8, which lands at index 2 of {1, 7, 8, 9}. An
// empty list starts at 1.
TEST_F(DataContainerTest, AddNewItemNumbersAfterTheLastItemAndSorts) {
    struct Case {
        std::vector<int> before;
        int newId, newIndex;
        std::vector<int> after;
    };
    const std::vector<Case> cases = {
        {{}, 1, 0, {1}},
        {{1, 2, 4}, 5, 3, {1, 2, 4, 5}},
        // A hand-edited list whose last item is not the highest.
        {{1, 9, 7}, 8, 2, {1, 7, 8, 9}},
        // The new id already exists: it goes after its twin.
        {{3, 8, 2}, 3, 2, {2, 3, 3, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        Sounds::Instance().data.clear();
        for (int id : c.before) {
            SoundItem s;
            s.id = id;
            s.name = "old";
            Sounds::Instance().data.push_back(s);
        }
        // The returned index is the place after sorting, so it can be passed straight to GetItem.
        const int index = Sounds::AddNewItem();
        EXPECT_EQ(index, c.newIndex);
        EXPECT_EQ(Sounds::GetIDs(), c.after);
        const SoundItem* added = Sounds::GetItem(index);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->id, c.newId);
        EXPECT_EQ(added->name, "New Data");
    }
}

// The indexes -1 and 3 lie just outside the three items. Later indexes count in the shortened
// list: after "roar" is gone, index 1 means id 4.
TEST_F(DataContainerTest, DeleteIgnoresIndexesOutsideTheList) {
    Sounds::DeleteItem(-1);
    Sounds::DeleteItem(3);
    EXPECT_EQ(Sounds::Count(), 3);
    Sounds::DeleteItem(Sounds::GetItemByName("roar"));
    EXPECT_EQ(Sounds::GetIDs(), (std::vector<int>{2, 4}));
    Sounds::DeleteItem(1);
    EXPECT_EQ(Sounds::GetIDs(), (std::vector<int>{2}));
}

TEST_F(DataContainerTest, SaveWritesTheStandardLayoutAndReadsBackIdentically) {
    ASSERT_EQ(Sounds::Count(), 3);
    ASSERT_TRUE(Sounds::Save());
    EXPECT_EQ(Sounds::SaveFile(), Sounds::ResourceFile());
    // Compares the text itself, so a change in indentation or element order fails even if the
    // items are right.
    EXPECT_EQ(Read(Sounds::SaveFile()), Read(kFixture)) << "the fixture is in the standard layout";

    // Texts that are easy to lose on the way: markup, blanks, non-ASCII.
    Sounds::Instance().data[0].name = "  <b>&\"quoted\"</b>  ";
    Sounds::Instance().data[1].name = " ";
    Sounds::Instance().data[2].fileName = "ティラノ_roar";
    // A copy by value, because the container's own list is dropped before the comparison.
    const std::vector<SoundItem> saved = Sounds::Instance().data;
    ASSERT_TRUE(Sounds::Save());
    const std::string firstText = Read(Sounds::SaveFile());
    // Without this the count would be answered from memory and the odd texts would never pass
    // through the parser.
    Sounds::ForgetInstance();
    ASSERT_EQ(Sounds::Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Sounds::GetItem(i)->id, saved[i].id);
        EXPECT_EQ(Sounds::GetItem(i)->name, saved[i].name);
        EXPECT_EQ(Sounds::GetItem(i)->soundType, saved[i].soundType);
        EXPECT_EQ(Sounds::GetItem(i)->fileName, saved[i].fileName);
    }
    // Saving what was just loaded must give the same text, which would catch blanks or escapes
    // that grow with each round.
    ASSERT_TRUE(Sounds::Save());
    EXPECT_EQ(Read(Sounds::SaveFile()), firstText);
}

// A failed Load leaves the items in memory as they were and logs no error. Once the instance is
// forgotten there is nothing to fall back on, so lookups answer null or -1.
TEST_F(DataContainerTest, MissingResourceKeepsTheList) {
    ASSERT_EQ(Sounds::Count(), 3);
    fs::remove(Sounds::ResourceFile());
    EXPECT_FALSE(Sounds::Load());
    EXPECT_EQ(Sounds::Count(), 3);
    EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty());
    Sounds::ForgetInstance();
    EXPECT_EQ(Sounds::Count(), 0) << "a container without a resource is empty";
    EXPECT_EQ(Sounds::GetItemByName("roar"), nullptr);
    EXPECT_EQ(Sounds::GetIndex(1), -1);
}

TEST_F(DataContainerTest, BrokenResourceLeavesAnEmptyListAndTheFileAlone) {
    const std::string head = "<?xml version=\"1.0\"?><ArrayOfSoundItem>";
    // The large id is 2 to the power of 32, which would wrap to 0 if it were cut down to 32 bits;
    // it has to be refused instead.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not XML", "id=1 name=roar"},
        {"cut short", Read(kFixture).substr(0, 200)},
        {"another root", "<ArrayOfVideoItem><SoundItem><id>1</id></SoundItem></ArrayOfVideoItem>"},
        {"id not a number", head + "<SoundItem><id>one</id></SoundItem></ArrayOfSoundItem>"},
        {"id too large", head + "<SoundItem><id>4294967296</id></SoundItem></ArrayOfSoundItem>"},
        {"unknown sound type", head + "<SoundItem><id>1</id><soundType>LOUD</soundType></SoundItem></ArrayOfSoundItem>"},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Cleared for each case, since exactly one error is expected per broken text.
        log->Clear();
        platform::WriteFileAtomic(Sounds::ResourceFile(), text);
        Sounds::ForgetInstance();
        EXPECT_EQ(Sounds::Count(), 0);
        const auto errors = log->Texts(platform::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("SoundItem.xml cannot be read"), std::string::npos) << errors[0];
        EXPECT_EQ(Read(Sounds::ResourceFile()), text);
    }
}

// Foreign elements are passed over both beside an item and inside it, and blanks around a number
// are accepted: " 6 " reads as 6.
TEST_F(DataContainerTest, UnknownElementsAreSkippedAndMissingFieldsKeepDefaults) {
    platform::WriteFileAtomic(Sounds::ResourceFile(),
                              "<ArrayOfSoundItem><Comment>hi</Comment><SoundItem><extra>1</extra><id> 6 </id>"
                              "</SoundItem></ArrayOfSoundItem>");
    ASSERT_EQ(Sounds::Count(), 1);
    EXPECT_EQ(Sounds::GetItem(0)->id, 6);
    EXPECT_EQ(Sounds::GetItem(0)->name, "New Data");
    EXPECT_EQ(Sounds::GetItem(0)->soundType, Enum::AudioType::SFX);
}

}  // namespace
