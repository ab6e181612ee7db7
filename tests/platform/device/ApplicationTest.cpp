/*
 * Checks which addresses Application agrees to open, what opening and quitting leave behind, and
 * how settings override the reported version and device. Application and Settings keep static
 * state, so the fixture resets both around each test and reads results back through the recorded
 * URLs, the captured log and the engine's quit flag.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/device/Application.h"
#include "platform/device/SystemInfo.h"
#include "platform/folders/Settings.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

using platform::Application;
using platform::Settings;

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    // Settings of the machine's user must not decide the answers.
    ApplicationTest() {
        // Has to come before Settings::Load(), so that the load looks for its configuration in the
        // fresh temporary folder.
        env.Set("XDG_CONFIG_HOME", tmp.Path().string());
        for (const char* v : {"KESTREL_PERMISSIONS_CAMERA", "KESTREL_PERMISSIONS_STORAGE_WRITE", "KESTREL_PERMISSIONS_STORAGE_READ",
                              "KESTREL_PERMISSIONS_MICROPHONE", "KESTREL_APP_VERSION", "KESTREL_DEVICE_MODEL", "KESTREL_DEVICE_NAME"})
            env.Set(v, std::nullopt);
        Settings::Load();
        Settings::ClearOverrides();
        Application::ClearOpenedUrls();
    }
    // Overrides are static and would otherwise reach the next test in the same process.
    ~ApplicationTest() override { Settings::ClearOverrides(); }
    platform::testing::TempDir tmp;
    // Declared after tmp and so destroyed before it: the environment is dealt with while the
    // folder it points to still exists.
    platform::testing::ScopedEnv env;
    platform::ScopedLogCapture log;
};

TEST_F(ApplicationTest, OnlyPlainWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"https://example.org/cards?lang=eng", true},
        {"http://example.org", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n--flag", false},
        {"-https://example.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Application::IsOpenableUrl(c.url), c.ok) << c.url;
    // Length is limited too: these are 20 characters of ordinary address plus 9000 more, and
    // nothing but the length is unusual.
    EXPECT_FALSE(Application::IsOpenableUrl("https://example.org/" + std::string(9000, 'a')));
}

TEST_F(ApplicationTest, OpenUrlLogsAndRecordsWithoutLaunchingByDefault) {
    Application::OpenURL("https://example.org/support");
    Application::OpenURL("ftp://example.org");
    // The refused ftp address leaves one error and no entry, so openedUrls() holds accepted
    // addresses only.
    EXPECT_EQ(Application::openedUrls(), std::vector<std::string>{"https://example.org/support"});
    EXPECT_EQ(log->Texts(platform::LogLevel::Info), std::vector<std::string>{"Open URL https://example.org/support"});
    EXPECT_EQ(log->Texts(platform::LogLevel::Error).size(), 1u);
}

TEST_F(ApplicationTest, QuitStopsTheRunningEngine) {
    platform::Engine engine{platform::Engine::Options{1.f / 60.f}};
    // Quit() gets no engine; it finds the running one itself and only sets the flag, so engine can
    // still be inspected afterwards.
    Application::Quit();
    EXPECT_TRUE(engine.quitRequested);
    EXPECT_TRUE(log->Contains("Application quit"));
}

TEST_F(ApplicationTest, SettingsNameTheVersionAndTheDevice) {
    EXPECT_FALSE(Application::version().empty());
    EXPECT_FALSE(platform::SystemInfo::deviceName().empty());
    EXPECT_FALSE(platform::SystemInfo::deviceModel().empty());
    Settings::SetOverride("app.version", "3.1.4");
    Settings::SetOverride("device.model", "iPad8,1");
    Settings::SetOverride("device.name", "Kid's tablet");
    EXPECT_EQ(Application::version(), "3.1.4");
    EXPECT_EQ(platform::SystemInfo::deviceModel(), "iPad8,1");
    EXPECT_EQ(platform::SystemInfo::deviceName(), "Kid's tablet");
}

}  // namespace
