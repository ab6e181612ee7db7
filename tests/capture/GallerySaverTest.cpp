// The gallery saver with its notification and message box, the stand-alone record button, the
// share button and the photo booth overlay, in the booth fixture scene.
#include <filesystem>
#include <fstream>

#include "AllTypes.h"
#include "EngineModules.h"
#include "CaptureTest.h"
#include "capture/CaptureConfig.h"
#include "capture/CaptureController.h"
#include "capture/CaptureManager.h"
#include "capture/NativeGalleryPermission.h"
#include "capture/OpenCamera.h"
#include "capture/RecordVideoButton.h"
#include "capture/TakePictureButton.h"
#include "capture/VideoRecorder.h"
#include "capture/btn_share.h"
#include "capture/dinPhotoInstruction.h"
#include "dino/btn_drive.h"
#include "platform/capture/AudioInput.h"
#include "platform/capture/CameraInput.h"
#include "platform/capture/Gallery.h"
#include "platform/capture/Mp4Recorder.h"
#include "platform/core/Transform.h"
#include "ui/MessageBox.h"
#include "platform/capture/Share.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Permissions.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/render/CameraBackground.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace TesselKit;
using TesselKit::Capture::CaptureController;
using capture_test::CaptureTest;

// Each test starts from a freshly loaded booth scene. The saver reports in two places, the
// notification line and the message box, and the helpers read them apart so that a test can tell
// which of the two spoke.
class GallerySaverTest : public CaptureTest {
protected:
    void SetUp() override { LoadBooth(); }
    // Gives an empty string both when the line is missing and when it or a parent is switched off,
    // so a comparison with "" means that nothing is visible and does not prove that the object
    // exists.
    std::string Notification() {
        platform::SceneObject* line = At("/NotificationBox/Canvas/Box/Line");
        if (!line || !line->activeInHierarchy()) return "";
        return line->GetComponent<platform::Text>()->text;
    }
    // The panel may be gone, which counts as not shown, but the message box itself is used
    // unchecked, so the scene has to be loaded first.
    bool MessageShown() {
        platform::SceneObject* panel = MessageBox::Instance()->messagePanel.get();
        return panel && panel->activeInHierarchy();
    }
    std::string MessageText() { return MessageBox::Instance()->messageTextBox->text; }
    // No frame runs between press and release, so the hold is as short as it can be and counts as
    // a photo, not as the start of a recording. The four frames afterwards let the capture routine
    // read the screen and the save report its result.
    void TakePhoto() {
        Press("/UI/Shutter");
        Release("/UI/Shutter");
        RunFrames(4);
    }
};

TEST_F(GallerySaverTest, APhotoIsSavedIntoTheAlbumAndTheNotificationSaysSo) {
    std::vector<std::pair<std::string, bool>> results;
    // Registered before the photo, because the result is reported while TakePhoto runs its frames.
    Gallery::NativeGalleryPermission::Instance()->onPermissionGranted.AddListener(
        [&](std::string type, bool saved) { results.emplace_back(type, saved); });
    TakePhoto();
    ASSERT_EQ(platform::Gallery::savedFiles().size(), 1u);
    const fs::path file = platform::Gallery::savedFiles()[0];
    EXPECT_EQ(file.parent_path(), capture_test::Pictures() / "DinosaurVivo+");
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // "begins with". The rest of the name holds the time of the run and cannot be compared with a
    // fixed text.
    EXPECT_EQ(file.filename().string().rfind("Screenshot", 0), 0u);
    EXPECT_EQ(file.extension(), ".png");
    auto png = platform::Texture2D::FromFile(file.string());
    ASSERT_TRUE(png);
    // The file is decoded again, which proves that it is a whole picture, and one of the full
    // screen size.
    EXPECT_EQ(png->width(), platform::Screen::width());
    EXPECT_EQ(png->height(), platform::Screen::height());
    // Comparing the whole list also catches a second report for the same photo.
    EXPECT_EQ(results, (std::vector<std::pair<std::string, bool>>{{"Image", true}}));
    EXPECT_EQ(Notification(), "Image has been saved.");
    // The source is empty here because a photo comes as data in memory, while a video comes as the
    // path of a file.
    EXPECT_TRUE(log->Contains("Save Capture Data Image, source: , album: DinosaurVivo+, filename: " + file.filename().string()));
    // Slightly more than the three seconds of display, so that the check does not fall on the
    // frame in which the line goes.
    RunSeconds(3.2f);
    EXPECT_EQ(Notification(), "") << "shown for 3 seconds";
}

// Three ways for a save to fail, told apart by how loudly they fail. A refused permission gives
// the notification alone, while a folder that cannot be made also gives one error in the log and a
// message box with the cause.
TEST_F(GallerySaverTest, RefusedOrFailedSavesWriteNothingAndSaySo) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // Stands for the logged error and for the message box, since the two are expected together
        // or not at all.
        bool errorLine;
    };
    const Case cases[] = {
        {"storage permission denied",
         [] { platform::Permissions::SetAnswer(platform::Permissions::kWriteExternalStorage, platform::PermissionAnswer::Deny); },
         false},
        {"never ask again",
         [] { platform::Permissions::SetAnswer(platform::Permissions::kWriteExternalStorage, platform::PermissionAnswer::NeverAsk); },
         false},
        {"album folder not writable",
         [] {
             // The parent folder has to be there first, as an output stream creates a file but no
             // folders. The file then occupies the album's name, so making a folder of that name
             // must fail.
             fs::create_directories(capture_test::Pictures());
             std::ofstream(capture_test::Pictures() / "DinosaurVivo+") << "a file where the album should be";
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to start clean: the answers go back to their defaults, the pictures folder
        // goes together with the file that may block the album, and an open message is closed.
        // Only then may the case arrange its own obstacle, or this clearing would undo it.
        platform::Permissions::Reset();
        fs::remove_all(capture_test::Pictures());
        MessageBox::HideMessage();
        log->Clear();
        c.arrange();
        TakePhoto();
        EXPECT_TRUE(platform::Gallery::savedFiles().empty());
        // Asks for a folder and not just for existence, because the last case leaves a plain file
        // under that name.
        EXPECT_FALSE(fs::is_directory(capture_test::Pictures() / "DinosaurVivo+"));
        EXPECT_EQ(Notification(), "Image has not been saved.");
        // The log was cleared at the top of the loop, so the count belongs to this case alone.
        EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), c.errorLine ? 1u : 0u);
        EXPECT_EQ(MessageShown(), c.errorLine);
        if (c.errorLine) {
            // Only the beginning is fixed; what follows the cause is left open and is printed if
            // the check fails.
            EXPECT_EQ(MessageText().rfind("Image has not been saved. cannot make the album folder", 0), 0u) << MessageText();
        }
    }
}

// Follows a recording from the controller's toggle to the gallery: the recorder writes a file of
// its own, the saver brings it into the album, and the first file is then removed, so that one
// copy remains.
TEST_F(GallerySaverTest, AVideoReachesTheVideosAlbumOnceAndTheRecorderFileGoes) {
    CaptureController::Instance()->ToggleRecording();
    // Twenty frames of 1/60 s are a third of a second of video, enough for a file with content.
    RunFrames(20);
    CaptureController::Instance()->ToggleRecording();
    // The second toggle only asks for the end. The file is finished on the encoder's thread, so
    // looking into the gallery without this wait would depend on timing.
    WaitForVideo(*CaptureController::Instance()->GetVideoCapture());
    ASSERT_EQ(platform::Gallery::savedFiles().size(), 1u);
    const fs::path file = platform::Gallery::savedFiles()[0];
    EXPECT_EQ(file.parent_path(), capture_test::Videos() / "DinosaurVivo+");
    EXPECT_EQ(file.extension(), ".mp4");
    EXPECT_EQ(Notification(), "Video has been saved.");
    EXPECT_EQ(FilesIn(platform::RecordingFolder()), 0u) << "the recorder's own copy is removed";
}

TEST_F(GallerySaverTest, ThePictureOfAFileOnDiskGoesToThePicturesAlbum) {
    const fs::path source = capture_test::Root() / "photo.png";
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the save reads the file. It is no real picture, since only the target folder is
    // checked.
    std::ofstream(source) << "png";
    Capture::CaptureManager::TrySaveImageFile(source.string());
    ASSERT_EQ(platform::Gallery::savedFiles().size(), 1u);
    EXPECT_EQ(platform::Gallery::savedFiles()[0].parent_path(), capture_test::Pictures() / "DinosaurVivo+");
}

// A click with a permission missing must start nothing: the button stays off, the recorder stays
// idle, and a message names what is needed. The rows also fix which permissions are requested,
// since one that is already granted is not asked for again.
TEST_F(GallerySaverTest, TheRecordButtonChecksPermissionsFirst) {
    platform::SceneObject* o = platform::SceneObject::Create("Record");
    o->AddComponent<VideoRecorder>();
    auto* button = o->AddComponent<RecordVideoButton>();
    // One frame lets the new components start before the first click.
    RunFrames(1);
    struct Case {
        const char* name;
        platform::PermissionAnswer camera, microphone, storage;
        const char* message;
        // The permissions expected to be requested exactly once; any of the three that is not
        // listed must not be requested at all. With both camera and microphone refused, both are
        // listed, so the first refusal does not cut the second question short.
        std::vector<const char*> asked;
    };
    using A = platform::PermissionAnswer;
    const Case cases[] = {
        {"no microphone", A::Grant, A::Deny, A::Grant,
         "Please enable permission to access camera and microphone for Kestrel app to take video.",
         {platform::Permissions::kRecordAudio}},
        {"no camera, no microphone", A::Deny, A::Deny, A::Grant,
         "Please enable permission to access camera and microphone for Kestrel app to take video.",
         {platform::Permissions::kCamera, platform::Permissions::kRecordAudio}},
        {"no storage", A::Grant, A::Grant, A::Deny,
         "Please enable permission to store video file to storage for Kestrel app to take video.",
         {platform::Permissions::kWriteExternalStorage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the request counters back as well as the answers; without it the counts checked
        // below would add up over the cases.
        platform::Permissions::Reset();
        platform::Permissions::SetAnswer(platform::Permissions::kCamera, c.camera);
        platform::Permissions::SetAnswer(platform::Permissions::kRecordAudio, c.microphone);
        platform::Permissions::SetAnswer(platform::Permissions::kWriteExternalStorage, c.storage);
        button->OnClick();
        RunFrames(2);
        EXPECT_FALSE(button->isRecording);
        EXPECT_EQ(o->GetComponent<VideoRecorder>()->GetRecordingState(), Enum::VideoRecordingState::IDLE);
        EXPECT_TRUE(MessageShown());
        EXPECT_EQ(MessageText(), c.message);
        // Goes through all three permissions and not just the listed ones, so a needless request
        // fails the test too.
        for (const char* p : {platform::Permissions::kCamera, platform::Permissions::kRecordAudio,
                              platform::Permissions::kWriteExternalStorage}) {
            // The view makes the search compare characters. With a plain pointer it would compare
            // addresses, which need not be equal for equal texts.
            const bool asked = std::find(c.asked.begin(), c.asked.end(), std::string_view(p)) != c.asked.end();
            EXPECT_EQ(platform::Permissions::RequestCount(p), asked ? 1 : 0) << p;
        }
        // Closed by hand so that the next case cannot pass on a message left over from this one.
        MessageBox::HideMessage();
    }
}

// The second click stops the recording and puts a question, and the save waits for two things: the
// user's yes and the finished file. The test answers first and lets the file finish afterwards,
// the order in which a hasty save would show.
TEST_F(GallerySaverTest, TheRecordButtonRecordsTheMicrophoneAndSavesWhenAsked) {
    platform::SceneObject* o = platform::SceneObject::Create("Record");
    auto* recorder = o->AddComponent<VideoRecorder>();
    auto* button = o->AddComponent<RecordVideoButton>();
    RunFrames(1);
    button->OnClick();
    // Thirty frames make half a second of recording.
    RunFrames(30);
    EXPECT_TRUE(button->isRecording);
    EXPECT_EQ(recorder->GetRecordingState(), Enum::VideoRecordingState::RECORDING);
    button->OnClick();
    EXPECT_FALSE(button->isRecording);
    EXPECT_EQ(MessageText(), "Do you want to save your video?");
    MessageBox::Instance()->YesButtonOnClick();  // Yes: waits for the writer, then saves once
    EXPECT_EQ(MessageText(), "Do you want to save your video?") << "not before the file is written";
    ASSERT_TRUE(recorder->finishOperation());
    // Blocks this thread until the writer is done. The engine stands still meanwhile, so the
    // result only reaches the button in the frames that follow.
    recorder->finishOperation()->Wait();
    RunFrames(3);
    EXPECT_EQ(MessageText(), "Video has been saved.");
    // Exactly one file, so the answer and the end of writing do not each cause a save.
    ASSERT_EQ(platform::Gallery::savedFiles().size(), 1u);
    const fs::path file = platform::Gallery::savedFiles()[0];
    // This button has an album of its own, separate from the one the shutter's recordings go to.
    EXPECT_EQ(file.parent_path(), capture_test::Videos() / "TK");
    EXPECT_EQ(file.filename().string().rfind("TK", 0), 0u);
    // The digits are the time of the run, so only the length is compared: 2 letters, 14 digits and
    // 4 characters of extension make 20.
    EXPECT_EQ(file.filename().string().size(), std::string("TK20240305140709.mp4").size());
    EXPECT_FALSE(fs::exists(recorder->GetVideoFilePath())) << "the recorder's own copy is removed";
}

// The camera picture behind the booth's view: one colour, `w` x `h`.
void ShowCameraPicture(platform::Color32 colour, int w = 64, int h = 48) {
    // Three bytes per pixel: 64 x 48 x 3 is 9216. The cast comes first so that the whole product
    // is computed in the wider type.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    // The layout has no alpha, so the colour's fourth value is left out.
    for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i] = colour.r, rgb[i + 1] = colour.g, rgb[i + 2] = colour.b;
    auto* background = platform::Camera::main()->GetComponent<platform::CameraBackground>();
    // A failed assertion here returns from this helper only; the calling test records the failure
    // and goes on.
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(background->SetFrame(rgb.data(), w, h, 0, platform::PixelLayout::Rgb24));
}

// A press does not take a picture at once but waits for the next one from the camera, keeps it,
// and asks whether to save it. The rows cover yes, yes with the storage refused, and no.
TEST_F(GallerySaverTest, ThePhotoButtonKeepsTheNextCameraPictureWhenTheUserSaysYes) {
    platform::SceneObject* o = platform::CreateUiObject("Photo", &At("/UI")->transform());
    auto* preview = o->AddComponent<platform::RawImage>();
    // The width of 100 is deliberately not the right one for a height of 90, so the check below
    // can see it change.
    static_cast<platform::RectTransform&>(o->transform()).SetSizeDelta({100, 90});
    auto* camera = o->AddComponent<OpenCamera>();
    camera->preview = preview;
    auto* button = o->AddComponent<TakePictureButton>();
    button->openCamera = camera;
    ShowCameraPicture({10, 20, 30, 255});
    RunFrames(2);
    // The preview shows the very texture of the background, not a copy, so it follows the camera
    // without further work.
    EXPECT_EQ(preview->texture.get(), platform::Camera::main()->GetComponent<platform::CameraBackground>()->frameTexture().get());
    EXPECT_FLOAT_EQ(camera->aspectRatio, 64.f / 48.f);
    // The height stays and the width follows the picture: 90 x 64 / 48 = 120.
    EXPECT_FLOAT_EQ(static_cast<platform::RectTransform&>(o->transform()).sizeDelta().x, 120) << "the preview takes the aspect";

    struct Case {
        const char* name;
        platform::PermissionAnswer storage;
        bool yes;
        const char* answer;  // the second message, "" for none
        std::size_t files;
        int storageRequests;
    };
    using A = platform::PermissionAnswer;
    const Case cases[] = {
        {"yes", A::Grant, true, "Picture has been saved.", 1, 0},
        {"yes without the storage permission", A::Deny, true,
         "Picture has not been saved. You need give app permission to save the picture in your storage.", 0, 1},
        {"no", A::Grant, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Permissions::Reset();
        platform::Permissions::SetAnswer(platform::Permissions::kWriteExternalStorage, c.storage);
        // The list of saved files outlives a case, so without this the second and third rows would
        // still find the first row's file.
        platform::Gallery::ClearSavedFiles();
        ShowCameraPicture({200, 100, 50, 255});  // what the camera shows now
        button->TakePicture();
        button->TakePicture();  // a second press while waiting starts nothing more
        RunFrames(2);
        ShowCameraPicture({7, 7, 7, 255});  // later pictures are not the photo
        RunFrames(2);
        // The photo is kept before the user answers, so the question concerns a picture that
        // already exists.
        ASSERT_TRUE(camera->photo);
        // The camera has moved on to the dark grey picture by now, so finding the earlier colour
        // proves that the photo holds its own pixels.
        EXPECT_EQ(camera->photo->GetPixel(5, 5), (platform::Color32{200, 100, 50, 255}));
        ASSERT_TRUE(MessageShown());
        EXPECT_EQ(MessageText(), "Do you want to save the picture to your galery?");
        if (c.yes) MessageBox::Instance()->YesButtonOnClick();
        else MessageBox::Instance()->NoButtonOnClick();
        RunFrames(1);
        // Looks at the first character only: an empty answer means that no second message may
        // follow and the box must have closed.
        EXPECT_EQ(MessageShown(), *c.answer != 0);
        if (*c.answer) {
            EXPECT_EQ(MessageText(), c.answer);
        }
        ASSERT_EQ(platform::Gallery::savedFiles().size(), c.files);
        if (c.files) {
            const fs::path file = platform::Gallery::savedFiles()[0];
            EXPECT_EQ(file.parent_path(), capture_test::Pictures() / "TK");
            EXPECT_EQ(file.filename().string().rfind("TK", 0), 0u);
            EXPECT_EQ(file.filename().string().size(), std::string("TK20240305140709.png").size());
            auto saved = platform::Texture2D::FromFile(file.string());
            ASSERT_TRUE(saved);
            // The size of the camera picture and not of the screen, so the interface cannot be
            // part of the photo.
            EXPECT_EQ(saved->width(), 64);
            EXPECT_EQ(saved->GetPixel(3, 40), (platform::Color32{200, 100, 50, 255}));
        }
        // A refused storage permission is requested once, and a granted one not at all.
        EXPECT_EQ(platform::Permissions::RequestCount(platform::Permissions::kWriteExternalStorage), c.storageRequests);
        MessageBox::HideMessage();
    }
}

// No camera picture is given at first, so the wait has to run out by itself. It must then leave
// neither message, photo nor file behind, only a line in the log.
TEST_F(GallerySaverTest, ThePhotoButtonGivesUpWithoutACameraPicture) {
    platform::SceneObject* o = platform::SceneObject::Create("Photo");
    auto* camera = o->AddComponent<OpenCamera>();
    auto* button = o->AddComponent<TakePictureButton>();
    button->openCamera = camera;
    button->TakePicture();
    // Stops 0.1 s before the limit, and the next step of 0.2 s ends 0.1 s after it, so the two
    // checks enclose the moment of giving up. Taking the limit from the button keeps the test
    // right if the limit changes.
    RunSeconds(TakePictureButton::kPictureWaitSeconds - 0.1f);
    EXPECT_FALSE(log->Contains("No camera picture for the photo")) << "it waits a while";
    RunSeconds(0.2f);
    EXPECT_TRUE(log->Contains("No camera picture for the photo"));
    EXPECT_FALSE(MessageShown());
    EXPECT_FALSE(camera->photo);
    EXPECT_TRUE(platform::Gallery::savedFiles().empty());
    // Once given up, a new press waits again.
    log->Clear();
    button->TakePicture();
    // The camera stays dark for a few frames, so the press has to wait again and is not served at
    // once.
    RunFrames(3);
    ShowCameraPicture({1, 2, 3, 255});  // the camera starts
    RunFrames(2);
    EXPECT_TRUE(MessageShown());
    EXPECT_FALSE(log->Contains("No camera picture for the photo"));
}

// Covers three ways of hiding: whole objects, sprites and images. Everything must be hidden before
// the screen is read and come back afterwards, except the additional object, which waits for a
// separate call.
TEST_F(GallerySaverTest, TheShareButtonHidesTheInterfaceWritesTheScreenAndShares) {
    platform::SceneObject* menu = platform::SceneObject::Create("Menu");
    auto* menuSprite = menu->AddComponent<platform::SpriteRenderer>();
    platform::SceneObject* menuChild = platform::SceneObject::Create("Label");
    // The label is in none of the lists; it is hidden only because it hangs below the object of a
    // listed sprite.
    menuChild->transform().SetParent(&menu->transform());
    platform::SceneObject* extra = platform::SceneObject::Create("Extra");
    platform::SceneObject* panel = platform::SceneObject::Create("Panel");
    auto* share = platform::SceneObject::Create("Share")->AddComponent<btn_share>();
    share->gAdditionalFeaatures = extra;
    share->GOHde = {panel};
    share->SRHde = {menuSprite};
    share->ImgHde = {At("/UI/Shutter")->GetComponent<platform::Image>()};
    RunFrames(1);

    share->bScreenCap();
    share->takeScreenshoot();
    // Checked before any frame has run: the hiding happens within the calls themselves, so the
    // frame that is captured already lacks the interface.
    EXPECT_TRUE(share->isProcessing);
    EXPECT_FALSE(panel->activeSelf());
    // Only the sprite component is switched off, while its child object is deactivated as a whole.
    // Both have to be undone separately, as the checks after the capture show.
    EXPECT_FALSE(menuSprite->enabled());
    EXPECT_FALSE(menuChild->activeSelf());
    EXPECT_FALSE(At("/UI/Shutter")->GetComponent<platform::Image>()->enabled());
    RunFrames(2);
    EXPECT_FALSE(share->isProcessing);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(menuSprite->enabled());
    EXPECT_TRUE(menuChild->activeSelf());
    EXPECT_TRUE(At("/UI/Shutter")->GetComponent<platform::Image>()->enabled());
    EXPECT_FALSE(extra->activeSelf()) << "shown again only through bSCCancelCheck";
    // Two frames are enough for the capture, the file and the request to share, and there must be
    // one request only.
    ASSERT_EQ(platform::Share::shared().size(), 1u);
    const auto& req = platform::Share::shared()[0];
    EXPECT_EQ(fs::path(req.file).parent_path(), platform::Folders::PersistentDataPath());
    EXPECT_TRUE(fs::exists(req.file));
    EXPECT_EQ(req.text, "3D Augmented Reality of Dinosaur. Download Now!!!");
    EXPECT_EQ(req.subject, "Dinosaur Vivo+");
    EXPECT_EQ(req.title, "Picture saved! Share?");

    share->bSCCancelCheck(extra);
    EXPECT_TRUE(extra->activeSelf());
    // Hidden again by hand, or the next check could not tell a call that leaves the object hidden
    // from one that shows it.
    extra->SetActive(false);
    auto* drive = platform::SceneObject::Create("Drive")->AddComponent<btn_drive>();
    // The drive button is never handed to the share button, so the mode must reach it by way of
    // state the two have in common.
    drive->DriveMode();
    share->bSCCancelCheck(extra);
    EXPECT_FALSE(extra->activeSelf()) << "stays hidden in drive mode";
    drive->NormalMode();
    share->bSCCancelCheck(extra);
    EXPECT_TRUE(extra->activeSelf()) << "shown again once driving ends";
}

// Times from the start: the first tap comes at 2.0 s and the second at 3.5 s. At 4.8 s the overlay
// is still there, 2.8 s after the first tap, and at 5.1 s it is gone. Had the second tap started
// the wait anew, it would stay until 6.5 s.
TEST_F(GallerySaverTest, TheBoothOverlayGoesThreeSecondsAfterTheFirstTap) {
    platform::SceneObject* overlay = platform::SceneObject::Create("Instruction");
    overlay->AddComponent<dinPhotoInstruction>();
    RunSeconds(2);
    EXPECT_TRUE(overlay->activeSelf()) << "no tap yet";
    Press(nlohmann::json::array({300, 300}));
    Release(nlohmann::json::array({300, 300}));
    RunSeconds(1.5f);
    Press(nlohmann::json::array({300, 300}));  // a later tap does not put it off
    Release(nlohmann::json::array({300, 300}));
    RunSeconds(1.3f);
    EXPECT_TRUE(overlay->activeSelf());
    RunSeconds(0.3f);
    EXPECT_FALSE(overlay->activeSelf());
}

TEST(CaptureSizeTest, TheCaptureSizeFollowsTheCameraAndTheOrientation) {
    // No scene is needed, so the test builds a bare engine. It comes first because the modules are
    // built on it, and being declared first it is also destroyed last.
    platform::Engine engine;
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    auto* cam = platform::SceneObject::Create("cam")->AddComponent<platform::Camera>();
    struct Case {
        platform::ScreenOrientation orientation;
        float aspect;
        std::pair<int, int> expected;
    };
    using O = platform::ScreenOrientation;
    // Two shapes are computed with a height of 720: in landscape the width is 720 times the
    // aspect, 720 x 1.5 = 1080, and in portrait 720 divided by it, 720 / 0.75 = 960. The aspects
    // 1.2 and 0.5 lead to the fixed 1024 x 768 instead.
    const Case cases[] = {
        {O::LandscapeLeft, 16.f / 9, {1280, 720}}, {O::LandscapeRight, 1.5f, {1080, 720}},
        {O::LandscapeLeft, 1.2f, {1024, 768}},     {O::Portrait, 0.75f, {960, 720}},
        {O::Portrait, 0.5f, {1024, 768}},
    };
    for (const Case& c : cases) {
        platform::Screen::SetOrientation(c.orientation);
        cam->SetAspect(c.aspect);
        EXPECT_EQ(Capture::CaptureConfig::GetAspectRatio(cam), c.expected) << c.aspect;
    }
    // Without a camera there is no aspect to go by, and the fixed size is used as well.
    EXPECT_EQ(Capture::CaptureConfig::GetAspectRatio(nullptr), (std::pair<int, int>{1024, 768}));
    // The orientation is shared by the whole process, so it has to be put back for the tests that
    // follow.
    platform::Screen::Reset();
}

}  // namespace
