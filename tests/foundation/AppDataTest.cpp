/*
 * Checks the app's stored record: where its file lies, what a fresh one holds, how it gets through
 * a save or a damaged file, and how its permission flags follow the platform's answers. The record
 * is a single shared instance, so the tests imitate a restart by dropping it and asking for it
 * again, which reads the file anew. A reference taken before that belongs to the old instance, and
 * the tests fetch a new one each time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FoundationTest.h"
#include "foundation/AppData.h"
#include "platform/device/Permissions.h"
#include "platform/folders/FileUtil.h"

using TesselKit::AppData;
using TesselKit::Enum;
using platform::PermissionAnswer;
using platform::Permissions;
namespace fs = std::filesystem;

namespace {

// A failed read gives a marker and not an empty string, because an empty file is one of the cases
// compared.
std::string ReadBytes(const fs::path& p) { return platform::ReadFile(p, 1 << 20).value_or("<missing>"); }

class AppDataTest : public foundation_test::SceneTest {
protected:
    // Both the file and the instance outlive a test. With only one of them removed, the record
    // could still carry values from the test before.
    AppDataTest() {
        fs::remove(AppData::FilePath());
        AppData::ForgetInstance();
    }
    ~AppDataTest() override { AppData::ForgetInstance(); }
};

TEST_F(AppDataTest, RecordFileLiesInThePersistentFolder) {
    EXPECT_EQ(AppData::FilePath(), foundation_test::Data() / "Resources" / "AppData.dat");
}

TEST_F(AppDataTest, FreshRecordTakesPermissionsFromThePlatform) {
    // The answers have to be in place before the first call to Instance(), which creates the
    // record and fills its flags. Deny and NeverAsk both lead to false, and storage, for which no
    // answer is set here, counts as granted.
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    Permissions::SetAnswer("microphone", PermissionAnswer::NeverAsk);
    AppData& d = AppData::Instance();
    EXPECT_FALSE(d.isTakePicturePermitted);
    EXPECT_FALSE(d.isRecordAudioPermitted);
    EXPECT_TRUE(d.isWriteStoragePermitted);
    EXPECT_FALSE(d.isSFXMuted);
    EXPECT_FALSE(d.isBGMMuted);
    EXPECT_EQ(d.SFXVolume, 1.f);
    EXPECT_EQ(d.BGMVolume, 1.f);
    EXPECT_FALSE(fs::exists(AppData::FilePath())) << "nothing is written before a save";
    EXPECT_TRUE(fs::is_directory(foundation_test::Data() / "Resources"));
}

TEST_F(AppDataTest, SavedRecordReadsBackUnchangedAndBeatsTheFreshCheck) {
    AppData& d = AppData::Instance();
    d.isTakePicturePermitted = false;  // the platform grants it; the stored value must win
    d.isSFXMuted = true;
    // 0.3 has no exact binary form, so the exact comparison after loading shows that the float is
    // stored without rounding through text.
    d.SFXVolume = 0.3f;
    d.BGMVolume = 0.0625f;
    ASSERT_TRUE(AppData::SaveData());

    AppData::ForgetInstance();
    AppData& back = AppData::Instance();
    EXPECT_FALSE(back.isTakePicturePermitted);
    EXPECT_TRUE(back.isRecordAudioPermitted);
    EXPECT_TRUE(back.isWriteStoragePermitted);
    EXPECT_TRUE(back.isSFXMuted);
    EXPECT_FALSE(back.isBGMMuted);
    EXPECT_EQ(back.SFXVolume, 0.3f);
    EXPECT_EQ(back.BGMVolume, 0.0625f);
    EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty());
}

TEST_F(AppDataTest, BrokenRecordGivesAFreshOneAndKeepsTheFileUntilTheNextSave) {
    // The flag is set in the good file so that finding it false later proves a fresh record and
    // not a partly read one.
    AppData::Instance().isBGMMuted = true;
    ASSERT_TRUE(AppData::SaveData());
    const std::string good = ReadBytes(AppData::FilePath());
    std::string wrongClass = good;
    // The new name has the same length, so the name is the only thing wrong with the file.
    wrongClass.replace(wrongClass.find("AppData"), 7, "AppDaty");
    std::string flipped = good;
    // The name has ten letters, so this is the byte right behind it.
    flipped[flipped.find("isSFXMuted") + 10] = 9;  // an unknown type tag
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 3)},
        {"trailing bytes", good + "x"},
        {"not a record", "{\"isSFXMuted\": true}"},
        {"another class", wrongClass},
        {"bad type tag", flipped},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        log->Clear();
        // The bytes are written first and the instance dropped after, so that the next call has to
        // read the damaged file.
        platform::WriteFileAtomic(AppData::FilePath(), bytes);
        AppData::ForgetInstance();
        AppData& d = AppData::Instance();
        EXPECT_FALSE(d.isBGMMuted) << "a fresh record";
        EXPECT_EQ(d.SFXVolume, 1.f);
        const auto errors = log->Texts(platform::LogLevel::Error);
        // Exactly one error per damaged file. The assertion also protects the access to errors[0]
        // below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("cannot be read"), std::string::npos) << errors[0];
        // Read after the record was created, so this would catch a load that writes defaults over
        // the file.
        EXPECT_EQ(ReadBytes(AppData::FilePath()), bytes) << "the file is left alone";
    }
    AppData::Instance().SFXVolume = 0.5f;
    ASSERT_TRUE(AppData::SaveData());
    AppData::ForgetInstance();
    EXPECT_EQ(AppData::Instance().SFXVolume, 0.5f) << "the next save replaces the broken file";
}

TEST_F(AppDataTest, PermissionNamesAndChecks) {
    EXPECT_EQ(AppData::GetPermissionStringAndroid(Enum::Permission::CAMERA), "android.permission.CAMERA");
    EXPECT_EQ(AppData::GetPermissionStringAndroid(Enum::Permission::MICROPHONE), "android.permission.RECORD_AUDIO");
    EXPECT_EQ(AppData::GetPermissionStringAndroid(Enum::Permission::STORAGE), "android.permission.WRITE_EXTERNAL_STORAGE");
    // A value that names none of the permissions gets an empty string, counts as not granted and
    // opens no request.
    const auto outside = static_cast<Enum::Permission>(3);
    EXPECT_EQ(AppData::GetPermissionStringAndroid(outside), "");
    EXPECT_FALSE(AppData::CheckPermission(outside));
    // A name made up only of blanks is refused, just like a missing one.
    EXPECT_FALSE(AppData::CheckPermissionAndroid("  \t"));
    EXPECT_TRUE(AppData::CheckPermission(Enum::Permission::CAMERA));
    AppData::RequestPermission(outside);
    EXPECT_FALSE(Permissions::HasOpenRequest()) << "nothing is asked for a value outside the enumeration";
}

TEST_F(AppDataTest, RequestSetsTheFlagFromTheStateRightAfterAsking) {
    AppData& d = AppData::Instance();
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    // The request is made and counted, yet the denial leaves the flag false.
    AppData::RequestPermission(Enum::Permission::CAMERA);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 1);
    EXPECT_FALSE(d.isTakePicturePermitted);
    // The user grants it later: the flag keeps what was seen when asking.
    Permissions::SetAnswer("camera", PermissionAnswer::Grant);
    // A frame passes to show that the flag does not follow the platform by itself. It takes the
    // second request below to read the new state.
    engine.Frame();
    EXPECT_FALSE(d.isTakePicturePermitted);
    AppData::RequestPermission(Enum::Permission::CAMERA);
    EXPECT_TRUE(d.isTakePicturePermitted);
}

}  // namespace
