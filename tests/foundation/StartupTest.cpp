// The start-up components: mainSplash, PermissionManager, DeviceScreenUtility with UIReposition,
// the version labels, and the fixture start scene that wires them.
#include <gtest/gtest.h>

#include "FoundationTest.h"
#include "foundation/DeviceScreenUtility.h"
#include "foundation/PermissionManager.h"
#include "foundation/SplashSetup.h"
#include "foundation/TesselStudio/AppsVersion.h"
#include "foundation/UIReposition.h"
#include "foundation/VersionChecker.h"
#include "foundation/mainSplash.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/device/Application.h"
#include "platform/device/Permissions.h"
#include "platform/graphics/Camera.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using platform::PermissionAnswer;
using platform::Permissions;
using platform::Prefs;

namespace {

// Log lines of the splash's own permission checks. The tests compare whole lines, so a change in
// wording or spacing has to be made here as well.
constexpr const char* kStorageTrue = "Android external storage permission : True";
constexpr const char* kStorageFalse = "Android external storage permission : False";
constexpr const char* kCameraTrue = "Android camera permission : True";
constexpr const char* kCameraFalse = "Android camera permission : False";

class StartupTest : public foundation_test::SceneTest {
protected:
    // Counts exact matches only; each comparison adds 0 or 1. The log member is const inside this
    // const method, and the cast lets it be read.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& t : const_cast<platform::ScopedLogCapture&>(log)->Texts()) n += t == line;
        return n;
    }
    // Switches to "second" first, so that a later change of the active scene must come from the
    // splash. The log is cleared after the load, which leaves only lines written from here on. The
    // returned component has not yet been through a frame.
    mainSplash* MakeSplash() {
        engine.scenes().LoadScene("second");
        engine.Frame();
        log->Clear();
        return platform::SceneObject::Create("Startup")->AddComponent<mainSplash>();
    }
};

// Plays the whole start-up from scene data instead of building the parts in code. The log is
// compared as one list, so an extra, repeated or reordered line fails. The permission manager's
// two lines must come before the splash's two, which shows that the hand-over waits for the logo
// sequence.
TEST_F(StartupTest, FixtureStartSceneShowsTheLogoAsksAndHandsOver) {
    engine.scenes().LoadScene("start");
    engine.Frame();
    ASSERT_EQ(ActiveScene(), "start") << ::testing::PrintToString(log->Texts());
    engine.Frame();  // the scene's components first run
    auto* background = platform::SceneObject::Find("/Canvas/Background")->GetComponent<platform::Image>();
    EXPECT_EQ(background->color, platform::Color(0.5f, 0.25f, 1, 1)) << "painted when the splash first runs";
    EXPECT_EQ(platform::SceneObject::Find("/Canvas/Version")->GetComponent<platform::Text>()->text, "9.8.7");

    const int frames = FramesUntil([&] { return ActiveScene() == "dino_ARVR_EasyAR"; });
    // At 60 frames a second this allows five seconds, an upper bound and not the exact length.
    EXPECT_LT(frames, 300);
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Aspect ratio 1.777778 False", "Camera Permission True",
                                                      "Write File Permission True", kStorageTrue, kCameraTrue,
                                                      "Scene loading"}));
    EXPECT_EQ(Prefs::GetString("lang"), "eng");
    EXPECT_EQ(Prefs::GetString("curlang"), "eng");
    EXPECT_EQ(Prefs::GetString("curCountry"), "english");
}

TEST_F(StartupTest, BothGrantedLoadsTheArSceneOnTheFirstFrame) {
    // A Ref turns false once its object is destroyed; a raw pointer would dangle after the scene
    // change.
    platform::Ref<mainSplash> splash = MakeSplash();
    engine.Frame();
    EXPECT_FALSE(splash) << "the splash went with its scene in that frame";
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{kStorageTrue, kCameraTrue, "Scene loading"}));
    EXPECT_EQ(ActiveScene(), "dino_ARVR_EasyAR");
    // A permission that is already granted is never requested.
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 0);
}

TEST_F(StartupTest, OnlyTheCameraMissingAsksForItUntilGranted) {
    // The fixture grants everything, so the refusal has to be set before the splash first runs.
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    MakeSplash();
    engine.RunFrames(5);
    EXPECT_EQ(Count(kStorageTrue), 5);
    EXPECT_EQ(Count(kCameraFalse), 5);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 5) << "asked again every frame";
    EXPECT_EQ(ActiveScene(), "second");
    // Changing the answer is enough, since the splash checks again in every frame and needs no
    // restart.
    Permissions::SetAnswer("camera", PermissionAnswer::Grant);
    engine.Frame();
    EXPECT_EQ(ActiveScene(), "dino_ARVR_EasyAR") << "the first frame after the grant";
    EXPECT_TRUE(log->Contains("Permission android.permission.CAMERA granted"));
}

// The checks are chained: while storage is missing, a frame neither logs nor requests the camera.
// Thirty frames therefore give thirty storage requests and no camera request, although the camera
// is denied too.
TEST_F(StartupTest, StorageIsAskedBeforeTheCamera) {
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    Permissions::SetAnswer("storage_write", PermissionAnswer::NeverAsk);
    MakeSplash();
    engine.RunFrames(30);
    EXPECT_EQ(Count(kStorageFalse), 30);
    EXPECT_EQ(Count(kCameraFalse), 0) << "the camera waits for storage";
    EXPECT_EQ(Permissions::RequestCount(Permissions::kWriteExternalStorage), 30);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 0);
    EXPECT_FALSE(log->Contains("Permission android.permission.WRITE_EXTERNAL_STORAGE denied"))
        << "never-ask answers have no handler";
    EXPECT_EQ(ActiveScene(), "second") << "a user who denies for good stays at the splash";
}

// What counts is whether the key exists, not whether its text is empty. An empty "lang" stays
// empty, and the two other keys are written only together with a new "lang".
TEST_F(StartupTest, FirstStartDefaultsOnlyWhenLangIsAbsent) {
    struct Case {
        const char* lang;  // null: absent
        const char* expectLang;
        bool writesOthers;
    };
    for (const Case& c : std::vector<Case>{{nullptr, "eng", true}, {"", "", false}, {"jpn", "jpn", false}}) {
        SCOPED_TRACE(c.lang ? c.lang : "absent");
        // Starts each round from an empty store, because the keys written in the first round would
        // make the HasKey checks of the later ones fail.
        Prefs::DeleteAll();
        if (c.lang) Prefs::SetString("lang", c.lang);
        auto* obj = platform::SceneObject::Create("s");
        obj->AddComponent<mainSplash>()->extracted = true;
        engine.Frame();
        EXPECT_EQ(Prefs::GetString("lang"), c.expectLang);
        EXPECT_EQ(Prefs::HasKey("curlang"), c.writesOthers);
        EXPECT_EQ(Prefs::HasKey("curCountry"), c.writesOthers);
        if (c.writesOthers) {
            EXPECT_EQ(Prefs::GetString("curlang"), "eng");
            EXPECT_EQ(Prefs::GetString("curCountry"), "english");
        }
        platform::Destroy(obj);
        // Destroyed objects go at the end of a frame, so this keeps the old splash from running in
        // the next round.
        engine.Frame();
    }
}

class PermissionManagerTest : public foundation_test::SceneTest {
protected:
    PermissionManagerTest() { pm = platform::SceneObject::Create("PM")->AddComponent<PermissionManager>(); }
    PermissionManager* pm = nullptr;
    int done = 0;
    // Every callback made here raises the same counter, so done is the total over all checks of a
    // test. It holds the fixture's address and must not be called after the test.
    PermissionManager::Callback Done() {
        return [this] { ++done; };
    }
};

TEST_F(PermissionManagerTest, AllGrantedCallsBack) {
    EXPECT_EQ(PermissionManager::instance(), pm);
    pm->CheckPermission(Done());
    // No frame has run yet: with everything granted, the callback is called from inside
    // CheckPermission.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(pm->GetAllRequiredPermission());
    // The read permission is needed as well but adds no line of its own.
    EXPECT_EQ(log->Texts(), (std::vector<std::string>{"Camera Permission True", "Write File Permission True"}));
    pm->CheckPermission(nullptr);  // without a callback nothing is called
    EXPECT_EQ(done, 1);
}

// Goes through camera, write and read in that order. A check stops at the first permission that is
// not granted and requests it. A denial sends the same request again, while a grant calls back and
// leaves the next permission to another CheckPermission.
TEST_F(PermissionManagerTest, ADenialIsAnsweredWithANewRequestAtOnce) {
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    pm->CheckPermission(Done());
    EXPECT_TRUE(pm->cameraRequested);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 1);
    // One request comes from the check and one from each denial, so the count is 1 + f after frame
    // f and 5 after the fourth.
    for (int f = 1; f <= 4; ++f) {
        engine.Frame();  // the deny arrives, and the request goes out again
        EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 1 + f);
    }
    pm->CheckPermission(Done());
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 5) << "no second request while one is out";

    // The fifth request is already out at this point. The grant still reaches it, so the answer is
    // taken when the request is answered in the next frame and not when it was made.
    Permissions::SetAnswer("camera", PermissionAnswer::Grant);
    Permissions::SetAnswer("storage_write", PermissionAnswer::Deny);
    engine.Frame();
    // Two checks were given a callback while the request was out, yet the grant raises the counter
    // only once.
    EXPECT_EQ(done, 1) << "the grant calls the caller's callback";
    EXPECT_EQ(Permissions::RequestCount(Permissions::kWriteExternalStorage), 0) << "a grant does not go on";
    EXPECT_TRUE(pm->cameraRequested) << "still set until the next check sees the grant";

    pm->CheckPermission(Done());
    EXPECT_FALSE(pm->cameraRequested);
    EXPECT_TRUE(pm->writeRequested);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kWriteExternalStorage), 1);
    Permissions::SetAnswer("storage_write", PermissionAnswer::Grant);
    Permissions::SetAnswer("storage_read", PermissionAnswer::Deny);
    engine.Frame();
    pm->CheckPermission(Done());
    EXPECT_TRUE(pm->readRequested);
    EXPECT_EQ(Permissions::RequestCount(Permissions::kReadExternalStorage), 1);
    EXPECT_FALSE(pm->GetAllRequiredPermission());
    Permissions::SetAnswer("storage_read", PermissionAnswer::Grant);
    engine.Frame();
    // One call for each grant so far: camera, write and read. The check below finds nothing
    // missing and adds the fourth at once.
    EXPECT_EQ(done, 3);
    pm->CheckPermission(Done());
    EXPECT_EQ(done, 4);
    EXPECT_TRUE(pm->GetAllRequiredPermission());
}

TEST_F(PermissionManagerTest, AGoneManagerAsksNoMore) {
    Permissions::SetAnswer("camera", PermissionAnswer::Deny);
    pm->CheckPermission(nullptr);
    platform::Destroy(&pm->gameObject());
    // The check made one request and the denial in the first of these frames makes a second; the
    // other two frames add none.
    engine.RunFrames(3);
    EXPECT_EQ(PermissionManager::instance(), nullptr);
    // The first denial arrives before the manager is freed at the end of that frame.
    EXPECT_EQ(Permissions::RequestCount(Permissions::kCamera), 2);
}

class ScreenWidthTest : public foundation_test::SceneTest {
protected:
    ScreenWidthTest() {
        camera = platform::SceneObject::Create("Main Camera");
        // The detector is not handed a camera by these tests, so it has to find this one itself.
        camera->SetTag("MainCamera");
        cam = camera->AddComponent<platform::Camera>();
        detectObj = platform::SceneObject::Create("Detect");
        // Kept inactive so that this detector writes no line in the test that compares the whole
        // log.
        detectObj->SetActive(false);
        detect = detectObj->AddComponent<DeviceScreenUtility>();
        auto* ui = platform::CreateUiObject("Label");
        rect = static_cast<platform::RectTransform*>(&ui->transform());
        // The x of 5 is neither of the two positions set below, so a move to either one is
        // visible. The y of 16 must survive the move.
        rect->SetAnchoredPosition({5, 16});
        // Switched off before the component is added: it subscribes when it wakes, and by then its
        // detector and positions must be set.
        ui->SetActive(false);
        mover = ui->AddComponent<UIReposition>();
        mover->rectTransform = rect;
        mover->initialPosition = -24;
        mover->onNotchUsedPosition = -96;
        mover->detect = detect;
    }
    platform::SceneObject* camera = nullptr;
    platform::Camera* cam = nullptr;
    platform::SceneObject* detectObj = nullptr;
    DeviceScreenUtility* detect = nullptr;
    platform::RectTransform* rect = nullptr;
    UIReposition* mover = nullptr;
};

// The limit itself does not count as extra wide: an aspect of exactly 2 gives False and x = -24,
// while 2.1666667 gives True and x = -96. A 1280 by 720 screen has 1.777778 and stays at -24.
TEST_F(ScreenWidthTest, ExtraWideOnlyAboveTwo) {
    struct Case {
        float aspect;
        const char* line;
        float x;
    };
    for (const Case& c : std::vector<Case>{{2.f, "Aspect ratio 2 False", -24}, {2.1666667f, "Aspect ratio 2.166667 True", -96},
                                           {1280.f / 720.f, "Aspect ratio 1.777778 False", -24}}) {
        SCOPED_TRACE(c.line);
        cam->SetAspect(c.aspect);
        auto* d = platform::SceneObject::Create("Detect2")->AddComponent<DeviceScreenUtility>();
        // Connected by hand because the label is inactive and has not subscribed itself. It must
        // happen before the frame in which the detector first runs and reports.
        d->OnNotchUsed.AddListener(mover, &UIReposition::SetPosition);
        log->Clear();
        engine.Frame();
        EXPECT_EQ(log->Texts(), std::vector<std::string>{c.line});
        EXPECT_EQ(rect->anchoredPosition().x, c.x);
        EXPECT_EQ(rect->anchoredPosition().y, 16) << "Y is kept";
        platform::Destroy(&d->gameObject());
    }
}

// The label is activated before the detector, so its subscription is in place when the width is
// reported. An aspect of 2.5 lies above the limit of 2, hence -96.
TEST_F(ScreenWidthTest, RepositionListensFromCreation) {
    cam->SetAspect(2.5f);
    rect->gameObject().SetActive(true);  // Awake subscribes
    detectObj->SetActive(true);
    engine.Frame();
    EXPECT_EQ(rect->anchoredPosition().x, -96);
}

TEST_F(StartupTest, VersionLabelsAndLogLine) {
    auto* a = platform::CreateUiObject("A")->AddComponent<platform::Text>();
    auto* b = platform::CreateUiObject("B")->AddComponent<platform::Text>();
    auto* holder = platform::SceneObject::Create("Versions");
    // Inactive until all three components are added and their fields are filled, so that none of
    // them works with unset values.
    holder->SetActive(false);
    auto* setup = holder->AddComponent<SplashSetup>();
    setup->version = "v2.0";
    // The null entry stands for a label slot left empty; it is passed over while the real label
    // still gets its text.
    setup->versionInfos = {a, nullptr};
    auto* apps = holder->AddComponent<TesselStudio::Tools::AppsVersion>();
    EXPECT_EQ(apps->_VersionText, platform::Application::version()) << "the build's version unless the scene sets one";
    apps->_UIText = {b};
    holder->AddComponent<VersionChecker>();
    holder->SetActive(true);
    engine.Frame();
    EXPECT_EQ(a->text, "v2.0");
    EXPECT_EQ(b->text, platform::Application::version());
    // The three components together write exactly one line, the build's version and not the "v2.0"
    // set for the label.
    EXPECT_EQ(log->Texts(), std::vector<std::string>{platform::Application::version()});
}

}  // namespace
