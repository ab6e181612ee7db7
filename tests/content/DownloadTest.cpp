/*
 * Runs downloads against a storage service started by the fixture and checks what reaches the
 * disk, the callbacks, the log and the message box. A test serves a file, may set a fault for it,
 * starts the download through DownloadController or a button component, and then runs frames until
 * a callback count or the box changes. Faults that hold back a reply until ReleaseHangs give a
 * steady moment in which to look at a running download or stop it. Further tests cover bundles
 * instantiated into the scene and the lookup of last modified times.
 */
#include <gtest/gtest.h>

#include "ContentServers.h"
#include "SyncTest.h"

#include "content/ContentAddresses.h"
#include "content/DownloadButton.h"
#include "content/DownloadController.h"
#include "content/DownloadPrefab.h"
#include "platform/assets/AssetBundle.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/folders/Settings.h"
#include "platform/net/WebRequest.h"
#include "ui/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using content_test::Fault;
using content_test::Slurp;
using content_test::StorageServiceFixture;
using platform::LogLevel;
using TesselKit::DownloadButton;
using TesselKit::DownloadController;
using TesselKit::DownloadPrefab;
using TesselKit::StorageService;
using Strings = std::vector<std::string>;

// Scene paths into the message box. Each string is built from earlier ones, and constants in one
// file are initialized from top to bottom, so this order has to stay.
const std::string kBox = "/MessageBox/Canvas";
const std::string kMessage = kBox + "/MessagePanel";
const std::string kMessageText = kMessage + "/Window/Message";
const std::string kOK = kMessage + "/Window/OKPanel";
const std::string kLoading = kBox + "/LoadingPanel";
const std::string kLoadingText = kLoading + "/Window/Message";
const std::string kProgress = kLoading + "/Window/Progress";
const std::string kPercent = kProgress + "/Percentage";
const std::string kCancel = kLoading + "/Window/Cancel";

// Byte i is (i * 31 + 7) & 0xff: 7 for i = 0, 38 for 1, 255 for 8 and 30 for 9, where it wraps. As
// 31 is odd, a run of 256 bytes holds 256 different values, so lost or shifted bytes show up in a
// comparison, unless the shift is a multiple of 256.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xff);
    return bytes;
}

class DownloadTest : public sync_test::SyncTest {
protected:
    // The served folder is created before the service starts, and the overrides come after Start
    // because they take their addresses from the running service. File, signed address and
    // metadata requests each have a setting of their own.
    void SetUp() override {
        fs::create_directories(files);
        storage.Start();
        platform::Settings::SetOverride("storageUrl", storage.FilesBase());
        platform::Settings::SetOverride("signedUrlEndpoint", storage.Base());
        platform::Settings::SetOverride("metadataUrl", storage.MetadataBase());
    }
    // Writes into the folder that the service hands out, so a file that was not served here is
    // answered with 404.
    void Serve(const std::string& name, const std::string& bytes) { platform::testing::WriteText(files / name, bytes); }
    fs::path Downloads() const { return Data() / "Resources"; }

    // Starts a controller download that counts its callbacks.
    void Start(const std::string& name, std::string url = "") {
        // Without an explicit address the one for the name is used. Tests of refused names pass a
        // good address, so that only the name can be the reason for the failure.
        if (url.empty()) url = StorageService::FileUrl(name);
        DownloadController::StartDownload(url, name, [this] { ++finished; }, [this] { ++failed; });
    }
    // Waits for either outcome, so a wrong one ends the wait at once and is reported by the
    // assertions that follow. The counters are not reset here, so a second wait in the same test
    // would return immediately.
    bool RunUntilCalledBack() { return RunUntil([this] { return finished + failed > 0; }); }

    // The component type is a parameter so that DownloadPrefab buttons can be made the same way as
    // plain ones.
    template <class T = DownloadButton>
    T* AddButton(const std::string& fileName) {
        auto* button = platform::SceneObject::Create("DownloadButton")->AddComponent<T>();
        button->fileName = fileName;
        return button;
    }
    // A message counts as shown only if the panel and its OK button are both visible and the text
    // matches exactly.
    bool MessageShown(const std::string& text) { return Shown(kMessage) && Shown(kOK) && Label(kMessageText) == text; }

    // Members are initialized in the order of their declaration, and storage is built from files,
    // so files must stay above it.
    fs::path files = tmp / "storage";
    StorageServiceFixture storage{files};
    int finished = 0, failed = 0;
};

TEST_F(DownloadTest, ADownloadLandsInTheDownloadFolder) {
    const std::string bytes = Pattern(300 * 1024);
    Serve("clip.bin", bytes);
    // An older file under the same name shows that a finished download replaces what is there.
    platform::testing::WriteText(Downloads() / "clip.bin", "an older copy");
    Start("clip.bin");
    // The entry exists as soon as StartDownload returns, before any frame has run, and is gone
    // again once the callback has been made.
    auto info = DownloadController::GetDownloadInfo("clip.bin");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetFileName(), "clip.bin");
    EXPECT_EQ(info->URL, storage.FilesBase() + "clip.bin");
    EXPECT_TRUE(info->GetCoroutine().IsRunning());
    ASSERT_TRUE(RunUntilCalledBack());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Slurp(Downloads() / "clip.bin"), bytes);
    EXPECT_EQ(FilesUnder(Downloads()), Strings{"clip.bin"}) << "no temporary file is left";
    EXPECT_FALSE(DownloadController::GetDownloadInfo("clip.bin"));
    EXPECT_TRUE(DownloadController::Instance()->downloadList.empty());
    EXPECT_TRUE(DownloadController::CheckStreamingAsset("clip.bin"));
    // A few more frames give a wrongly repeated callback the chance to show up before the count is
    // checked again.
    Run(5);
    EXPECT_EQ(finished, 1) << "called once";
    EXPECT_EQ(log->Texts(LogLevel::Error), Strings{}) << "the controller came from its template";
}

// A fault for the service to play and the error text that must follow "DOWNLOAD FAILED. ERROR: "
// in the log.
struct FailureCase {
    Fault fault;
    std::string error;
};
// GoogleTest finds this overload through the argument's namespace and prints the error text for a
// failing case instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.error; }

class DownloadFailureTest : public DownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, AFailedDownloadLeavesNoFileAndCallsBackFailed) {
    Serve("clip.bin", Pattern(200 * 1024));
    storage.SetFault("file:clip.bin", GetParam().fault, 3 << 20);
    // The older copy must survive a failure, so received data may not be written over it before
    // the download has succeeded.
    platform::testing::WriteText(Downloads() / "clip.bin", "an older copy");
    Start("clip.bin");
    ASSERT_TRUE(RunUntilCalledBack());
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(Logged(LogLevel::Info, "DOWNLOAD FAILED. ERROR: " + GetParam().error)) << ::testing::PrintToString(log->Texts());
    EXPECT_EQ(Slurp(Downloads() / "clip.bin"), "an older copy") << "the older file stays untouched";
    // Listing the folder also catches a temporary file left next to the old copy, which reading
    // clip.bin alone would miss.
    EXPECT_EQ(FilesUnder(Downloads()), Strings{"clip.bin"});
    EXPECT_FALSE(DownloadController::GetDownloadInfo("clip.bin"));
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloadFailureTest,
                         ::testing::Values(FailureCase{Fault::NotFound, "HTTP/1.1 404 Not Found"},
                                           FailureCase{Fault::ServerError, "HTTP/1.1 500 Internal Server Error"}));

TEST_F(DownloadTest, WithoutAStorageAddressTheDownloadFailsAtOnce) {
    // Removes the addresses given in SetUp, so there is no storage address to build the file's
    // address from.
    platform::Settings::ClearOverrides();
    Start("clip.bin");
    // Checked without running a frame: the failed callback is made inside StartDownload itself.
    // Callers must therefore be ready for it before that call returns.
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Logged(LogLevel::Info, "DOWNLOAD FAILED. ERROR: No address given"));
    EXPECT_FALSE(DownloadController::GetDownloadInfo("clip.bin")) << "no entry is left behind";
    EXPECT_EQ(FilesUnder(Data()), Strings{});
}

TEST_F(DownloadTest, AStoppedDownloadWritesNothingAndCallsNothing) {
    Serve("clip.bin", Pattern(400 * 1024));
    storage.SetFault("file:clip.bin", Fault::Halfway);
    Start("clip.bin");
    // Taken before the stop, because StopDownload removes the entry from the controller. This
    // handle keeps the request and the coroutine readable afterwards.
    auto info = DownloadController::GetDownloadInfo("clip.bin");
    ASSERT_TRUE(info);
    // Waiting for the first bytes makes sure that the stop hits a transfer in progress and not one
    // that has yet to begin.
    ASSERT_TRUE(RunUntil([&] { return info->GetWebRequest()->downloadedBytes() > 0; }));
    DownloadController::StopDownload("clip.bin");
    EXPECT_FALSE(DownloadController::GetDownloadInfo("clip.bin"));
    EXPECT_FALSE(info->GetCoroutine().IsRunning());
    EXPECT_TRUE(info->GetWebRequest()->isDone());
    // The service may now send the rest. The 60 frames that follow give late data the time to
    // cause a write or a callback, neither of which may happen.
    storage.ReleaseHangs();
    Run(60);
    EXPECT_EQ(finished + failed, 0);
    EXPECT_EQ(FilesUnder(Data()), Strings{}) << "neither the file nor a part of it";
    DownloadController::StopDownload("clip.bin");  // not running: nothing happens
}

TEST_F(DownloadTest, FileNamesWithAPathAreRefused) {
    // Covers a parent folder, a subfolder, a bare "..", an empty name, a backslash and an absolute
    // path. A name must be a plain file name, since it is joined to the download folder.
    for (const std::string name : {"../clip.bin", "sub/clip.bin", "..", "", "a\\b.bin", "/tmp/clip.bin"}) {
        failed = 0;
        log->Clear();
        Start(name, storage.FilesBase() + "clip.bin");
        EXPECT_EQ(failed, 1) << name;
        EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u) << name;
        EXPECT_FALSE(DownloadController::GetDownloadInfo(name));
        // The check for an existing file must refuse these names too, or a path could be used to
        // ask about files outside the download folder.
        EXPECT_FALSE(DownloadController::CheckStreamingAsset(name)) << name;
    }
    Run(10);
    // The service saw no request at all, so the names are turned down before anything is sent.
    EXPECT_TRUE(storage.Keys().empty());
    EXPECT_EQ(FilesUnder(tmp.Path() / "data"), Strings{});
}

TEST_F(DownloadTest, AFileStillDownloadingIsNotStartedTwice) {
    Serve("clip.bin", Pattern(1000));
    Start("clip.bin");
    int second = 0;
    // Both callbacks of the second call add to the same counter, so zero at the end proves that
    // neither of them was made.
    DownloadController::StartDownload(StorageService::FileUrl("clip.bin"), "clip.bin", [&] { ++second; },
                                      [&] { ++second; });
    EXPECT_TRUE(Logged(LogLevel::Warning, "DownloadController: clip.bin is already downloading"));
    ASSERT_TRUE(RunUntilCalledBack());
    Run(5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(storage.Count("file:clip.bin"), 1);
}

TEST_F(DownloadTest, TheButtonShowsProgressThenFinished) {
    Serve("dino.bin", Pattern(256 * 1024));
    // The service stops after half of the file, which holds the progress at 131072 of 262144
    // bytes, or 50%, until ReleaseHangs.
    storage.SetFault("file:dino.bin", Fault::Halfway);
    DownloadButton* button = AddButton("dino.bin");
    button->StartDownload();
    EXPECT_TRUE(button->isDownloadStarted);
    EXPECT_TRUE(Shown(kLoading));
    EXPECT_EQ(Label(kLoadingText), "Download dino.bin");
    EXPECT_TRUE(Shown(kProgress));
    ASSERT_TRUE(button->downloadable);
    // The button holds the controller's own entry rather than a copy, so the progress it shows is
    // that of the real request.
    EXPECT_EQ(button->downloadable, DownloadController::GetDownloadInfo("dino.bin"));
    ASSERT_TRUE(RunUntil([&] { return Label(kPercent) == "50%"; })) << Label(kPercent);
    EXPECT_FLOAT_EQ(TesselKit::MessageBox::GetProgress(), 0.5f);
    storage.ReleaseHangs();
    // The flag drops only when the download has ended, so it is the signal to wait for before the
    // box is checked.
    ASSERT_TRUE(RunUntil([&] { return !button->isDownloadStarted; }));
    EXPECT_TRUE(MessageShown("Download finished."));
    EXPECT_FALSE(Shown(kLoading));
    EXPECT_EQ(Slurp(Downloads() / "dino.bin")->size(), 256u * 1024);
    Click(kOK + "/OK");
    EXPECT_FALSE(Shown(kMessage));

    // The file is on disk now, so the button answers within the call, and the request count stays
    // at 1.
    button->StartDownload();
    EXPECT_TRUE(MessageShown("File has been downloaded."));
    Run(10);
    EXPECT_EQ(storage.Count("file:dino.bin"), 1) << "no second request";
    Click(kOK + "/OK");
    EXPECT_FALSE(Shown(kMessage));
}

TEST_F(DownloadTest, TheButtonShowsAFailure) {
    // Nothing was served under this name, so the 404 is the service's ordinary answer and needs no
    // fault.
    DownloadButton* button = AddButton("missing.bin");
    button->StartDownload();
    ASSERT_TRUE(RunUntil([&] { return !button->isDownloadStarted; }));
    EXPECT_TRUE(MessageShown("Download failed."));
    EXPECT_TRUE(Logged(LogLevel::Info, "DOWNLOAD FAILED. ERROR: HTTP/1.1 404 Not Found"));
    EXPECT_EQ(FilesUnder(Downloads()), Strings{});
    Click(kOK + "/OK");
    EXPECT_FALSE(Shown(kMessage));
}

TEST_F(DownloadTest, CancellingFromTheBoxStopsTheDownload) {
    Serve("dino.bin", Pattern(256 * 1024));
    storage.SetFault("file:dino.bin", Fault::Halfway);
    DownloadButton* button = AddButton("dino.bin");
    button->StartDownload();
    ASSERT_TRUE(RunUntil([&] { return Label(kPercent) == "50%"; }));
    // One click has to undo everything: the button's flag, the box and the controller's entry are
    // all checked before another frame runs.
    Click(kCancel);
    EXPECT_FALSE(button->isDownloadStarted);
    EXPECT_FALSE(Shown(kLoading));
    EXPECT_FALSE(Shown(kMessage));
    EXPECT_FALSE(DownloadController::GetDownloadInfo("dino.bin"));
    storage.ReleaseHangs();
    Run(60);
    EXPECT_FALSE(Shown(kMessage)) << "neither finished nor failed is shown";
    EXPECT_FALSE(Shown(kLoading));
    EXPECT_EQ(FilesUnder(Data()), Strings{});
    // Stopping on request is not a failure, so the log must not report one either.
    for (const auto& line : log->Texts()) EXPECT_EQ(line.find("DOWNLOAD FAILED"), std::string::npos) << line;
}

TEST_F(DownloadTest, TheButtonRefusesAFileNameWithAPath) {
    DownloadButton* button = AddButton("../secrets.bin");
    button->StartDownload();
    // The refusal arrives during StartDownload, so the message must already be there without a
    // frame, and the started flag must not stay set.
    EXPECT_TRUE(MessageShown("Download failed."));
    EXPECT_FALSE(button->isDownloadStarted);
    EXPECT_EQ(log->Texts(LogLevel::Error).size(), 1u);
    Run(10);
    EXPECT_TRUE(storage.Keys().empty());
}

class DownloadPrefabTest : public DownloadTest {
protected:
    // Each call makes a new holder, so in a loop the children counted belong to the current button
    // alone. The instance is expected under this holder and with the name MyStego instead of its
    // template's name.
    DownloadPrefab* AddPrefabButton(const std::string& fileName) {
        holder = platform::SceneObject::Create("Holder");
        holder->transform().SetLocalPosition({0, 1, 0});
        DownloadPrefab* button = AddButton<DownloadPrefab>(fileName);
        button->prefabName = "MyStego";
        button->prefabParent = &holder->transform();
        return button;
    }
    platform::Ref<platform::SceneObject> holder;
};

TEST_F(DownloadPrefabTest, TheFirstTemplateOfTheBundleIsInstantiated) {
    // Three assets decide the choice: a_notes.txt comes first but is no template, Stego.prefab is
    // the first that is, and Zed.prefab must be passed over.
    Serve("stego.bundle",
          platform::AssetBundle::Build({{"a_notes.txt", "not a template"},
                                        {"Stego.prefab", R"({"name": "Stego", "children": [{"name": "Plate"}]})"},
                                        {"Zed.prefab", R"({"name": "Zed"})"}}));
    DownloadPrefab* button = AddPrefabButton("stego.bundle");
    button->StartDownload();
    // Loading the bundle is a second phase after the download. The box changes its text and drops
    // the progress bar, and isDownloadStarted is already false by then.
    ASSERT_TRUE(RunUntil([&] { return Shown(kLoading) && Label(kLoadingText) == "Loading prefab."; }));
    EXPECT_FALSE(Shown(kProgress)) << "no progress while the bundle loads";
    EXPECT_FALSE(button->isDownloadStarted);
    ASSERT_TRUE(RunUntil([&] { return MessageShown("Prefab has been downloaded and instantiated in scene."); }));
    ASSERT_EQ(holder->children().size(), 1u);
    platform::SceneObject* instance = holder->children()[0].get();
    EXPECT_EQ(instance->name(), "MyStego");
    // The instance has been renamed, so its name no longer tells which template it came from. The
    // child Plate does, as only Stego has one.
    EXPECT_NE(instance->FindChild("Plate"), nullptr) << "the Stego template, the first with .prefab";
    EXPECT_TRUE(platform::AssetBundle::GetAllLoadedAssetBundles().empty()) << "the bundle was unloaded";
}

TEST_F(DownloadPrefabTest, ABundleWithoutATemplateInstantiatesNothing) {
    // The first case is a valid bundle without a template, the second is not a bundle at all. Both
    // download without trouble and fail only in the loading phase.
    const std::pair<std::string, std::string> cases[] = {
        {"notes.bundle", platform::AssetBundle::Build({{"notes.txt", "just text"}})},
        {"garbage.bundle", "this is not a bundle"},
    };
    for (const auto& [name, bytes] : cases) {
        Serve(name, bytes);
        DownloadPrefab* button = AddPrefabButton(name);
        log->Clear();
        button->StartDownload();
        ASSERT_TRUE(RunUntil([&] { return Shown(kLoading) && Label(kLoadingText) == "Loading prefab."; }));
        Run(30);
        EXPECT_TRUE(Shown(kLoading)) << name << ": the box stays until the user hides it";
        EXPECT_FALSE(Shown(kMessage)) << name;
        EXPECT_TRUE(holder->children().empty()) << name;
        // The two cases may log at different levels, so the condition asks only that at least one
        // error or warning was written.
        EXPECT_FALSE(log->Texts(LogLevel::Error).empty() && log->Texts(LogLevel::Warning).empty()) << name;
        // Closing the box here also gives the next case a clean start, so that its wait does not
        // succeed on the old text.
        Click(kCancel);
        EXPECT_FALSE(Shown(kLoading));
    }
}

// One reply of the metadata service and what must come of it: result is the string passed to the
// callback, empty if no time could be had.
struct MetadataCase {
    std::string file;
    Fault fault;
    std::string result;
    std::string line;  // the log line, "" for none
};
void PrintTo(const MetadataCase& c, std::ostream* os) { *os << c.file << " " << static_cast<int>(c.fault); }

class MetadataTest : public DownloadTest, public ::testing::WithParamInterface<MetadataCase> {};

TEST_P(MetadataTest, TheCallbackGetsTheLastModifiedTimeOrNothing) {
    const MetadataCase& c = GetParam();
    Serve("my clip.mp4", "video");
    // Faults are chosen by a key made of the request kind and the file name, so this one touches
    // the metadata request and not the file itself.
    storage.SetFault("meta:" + c.file, c.fault);
    std::vector<std::string> results;
    DownloadController::GetLastModifiedMetadata(c.file, [&](std::string r) { results.push_back(std::move(r)); });
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    Run(5);
    EXPECT_EQ(results, Strings{c.result});
    ASSERT_EQ(storage.Requests().size(), 1u);
    // The name contains a blank, so it only arrives intact if it was encoded when the address was
    // built.
    EXPECT_EQ(storage.Requests()[0].params.at("file_path"), c.file) << "the name is encoded in the query";
    const Strings lines = log->Texts();
    // A case without a line demands an entirely empty log. Otherwise the line is matched as a
    // prefix, since rfind(text, 0) == 0 holds only at position 0 and the parser's own wording may
    // follow.
    if (c.line.empty())
        EXPECT_EQ(lines, Strings{});
    else
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(c.line, 0) == 0; }))
            << ::testing::PrintToString(lines);
}

// The unknown file gets a proper reply that merely lacks metadata, which is logged differently
// from an HTTP error and from a reply that is not JSON.
INSTANTIATE_TEST_SUITE_P(
    Replies, MetadataTest,
    ::testing::Values(MetadataCase{"my clip.mp4", Fault::None, StorageServiceFixture::kLastModified, ""},
                      MetadataCase{"unknown.mp4", Fault::None, "", "METADATA NOT AVAILABLE"},
                      MetadataCase{"my clip.mp4", Fault::NotFound, "", "API ERROR: HTTP/1.1 404 Not Found"},
                      MetadataCase{"my clip.mp4", Fault::InvalidJson, "", "The metadata reply cannot be read: "}));

TEST_F(DownloadTest, MetadataWithoutAServiceGivesNothing) {
    platform::Settings::ClearOverrides();
    std::vector<std::string> results;
    DownloadController::GetLastModifiedMetadata("clip.mp4", [&](std::string r) { results.push_back(r); });
    // A missing address still ends in a callback with an empty string, so a caller waiting for the
    // answer is not left hanging.
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, Strings{""});
    EXPECT_TRUE(Logged(LogLevel::Info, "API ERROR: No address given"));
}

TEST_F(DownloadTest, StoppingTheMetadataCheckStopsOnlyTheLatest) {
    Serve("a.mp4", "a");
    Serve("b.mp4", "b");
    // The star covers both files, so both lookups are still open when the stop comes.
    storage.SetFault("meta:*", Fault::Hang);
    Strings results;
    DownloadController::GetLastModifiedMetadata("a.mp4", [&](std::string r) { results.push_back("a" + r); });
    DownloadController::GetLastModifiedMetadata("b.mp4", [&](std::string r) { results.push_back("b" + r); });
    // Both requests must have reached the service first, otherwise the stop could hit one that was
    // not yet sent.
    ASSERT_TRUE(RunUntil([&] { return storage.Requests().size() == 2; }));
    // Only the lookup started last can be stopped this way: b falls silent while a goes on and
    // delivers its time once the hang is released. The letter put before each result tells the two
    // apart.
    DownloadController::StopCheckLastModifiedMetadata();
    storage.ReleaseHangs();
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }));
    Run(30);
    EXPECT_EQ(results, Strings{std::string("a") + StorageServiceFixture::kLastModified});
}

}  // namespace
