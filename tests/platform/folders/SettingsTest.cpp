/*
 * Checks how Settings layers a JSON file, environment variables and overrides set in code, and how
 * the merged values are read back as text, int, float or bool. The fixture points XDG_CONFIG_HOME
 * at a temporary folder, so a test typically writes settings.json or sets variables, calls Load,
 * then reads keys. Overrides and the environment are state of the whole process, so the fixture
 * clears the first and puts the second back. Problems in the input show up as captured log lines,
 * which the tests count.
 */
#include "platform/folders/Settings.h"

#include <gtest/gtest.h>

#include "platform/folders/Folders.h"
#include "platform/folders/TestFolders.h"
#include "platform/log/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteText;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment comes before Folders::Configure so that a folder worked out from
        // XDG_CONFIG_HOME lies inside tmp. The two KESTREL_ variables are unset because a value
        // from the developer's shell would beat the file and change the results.
        env.Set("XDG_CONFIG_HOME", (tmp / "config").string())
            .Set("KESTREL_SERVER_LANGUAGE", std::nullopt)
            .Set("KESTREL_CAMERA", std::nullopt);
        Folders::Configure({});
        Settings::ClearOverrides();
    }
    void TearDown() override { Settings::ClearOverrides(); }
    // Must match the path Settings derives from XDG_CONFIG_HOME; otherwise the tests that write a
    // file would load nothing.
    fs::path SettingsFile() const { return tmp / "config/kestrel/settings.json"; }

    // Declared before env, so it is destroyed after it: the variables are restored first, and
    // XDG_CONFIG_HOME never names a folder that is already gone.
    TempDir tmp;
    ScopedEnv env;
};

TEST_F(SettingsTest, FileThenEnvironmentThenFlagsEachWin) {
    WriteText(SettingsFile(),
              R"({"server": {"language": "http://file", "storage": "http://store/"}, "camera": "file"})");
    Settings::Load();
    EXPECT_EQ(Settings::Get("server.language"), "http://file");

    env.Set("KESTREL_SERVER_LANGUAGE", "http://env");
    // The environment is sampled by Load, so a changed variable needs another call before Get can
    // see it.
    Settings::Load();
    EXPECT_EQ(Settings::Get("server.language"), "http://env");

    // An override takes effect at once, without a Load.
    Settings::SetOverride("server.language", "http://flag");
    EXPECT_EQ(Settings::Get("server.language"), "http://flag");

    // Keys set in one place only keep their value whatever happens to the others.
    EXPECT_EQ(Settings::Get("server.storage"), "http://store/");
    EXPECT_EQ(Settings::Get("camera"), "file");
    // Has tells a missing key from an empty one; Get alone returns "" for both unless it is given
    // a fallback.
    EXPECT_FALSE(Settings::Has("server.metadata"));
    EXPECT_EQ(Settings::Get("server.metadata"), "");
    EXPECT_EQ(Settings::Get("server.metadata", "fallback"), "fallback");

    // Overrides outlive a reload; the environment is re-read.
    env.Set("KESTREL_SERVER_LANGUAGE", std::nullopt);
    Settings::Load();
    EXPECT_EQ(Settings::Get("server.language"), "http://flag");
    Settings::ClearOverrides();
    EXPECT_EQ(Settings::Get("server.language"), "http://file");
}

TEST_F(SettingsTest, EnvironmentAloneAndEmptyValues) {
    // A variable that is set but empty still counts as a value, so the fallback "webcam" is not
    // used below.
    env.Set("KESTREL_CAMERA", "");
    Settings::Load();
    EXPECT_TRUE(Settings::Has("camera"));
    EXPECT_EQ(Settings::Get("camera", "webcam"), "");
}

TEST_F(SettingsTest, NestedObjectsFlattenAndScalarsBecomeText) {
    // Nested keys are joined with dots, so the 1 inside a and b is read as "a.b.c".
    WriteText(SettingsFile(), R"({"a": {"b": {"c": 1}}, "on": true, "ratio": 0.5, "gone": null, "list": [1, "x"]})");
    ScopedLogCapture log;
    Settings::Load();
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(Settings::Get("a.b.c"), "1");
    EXPECT_EQ(Settings::GetInt("a.b.c"), 1);
    EXPECT_EQ(Settings::Get("on"), "true");
    EXPECT_TRUE(Settings::GetBool("on"));
    EXPECT_FLOAT_EQ(Settings::GetFloat("ratio"), 0.5f);
    // A JSON null leaves the key unset, as if it were not in the file.
    EXPECT_FALSE(Settings::Has("gone"));
    EXPECT_FALSE(Settings::Has("a.b")) << "objects are not values";
    // An array stays a single value: its compact JSON text, without the space after the comma.
    EXPECT_EQ(Settings::Get("list"), R"([1,"x"])");
}

TEST_F(SettingsTest, BadFileGivesOneErrorAndTheDefaults) {
    // Builds 40 nested objects around a 1. The text is well-formed JSON, so it is refused for its
    // depth and not for its syntax.
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += R"({"x":)";
    deep += "1" + std::string(40, '}');
    // Each text must be refused as a whole. The first one is cut off after a complete key and
    // value, which must not leak through as a partial result. The oversized one holds 2 << 20, or
    // 2,097,152, filler characters.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut short", R"({"server": {"language": "http://file")"},
        {"not json", "server.language = http://file"},
        {"an array", R"(["server.language", "http://file"])"},
        {"a string", R"("http://file")"},
        {"too deep", deep},
        {"too large", R"({"server.language": ")" + std::string(2 << 20, 'x') + R"("})"},
        {"bad utf-8", "{\"server.language\": \"\xff\xfe\"}"},
        {"arrays nested 100,000 deep", R"({"a": )" + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"a number out of range", R"({"server.language": 1e400})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(SettingsFile(), c.text);
        env.Set("KESTREL_CAMERA", "from-env");
        // A new capture in each round keeps the error count to this case's Load.
        ScopedLogCapture log;
        Settings::Load();
        auto errors = log->Texts(LogLevel::Error);
        // An assertion that stops the test, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(SettingsFile().string()), std::string::npos) << errors[0];
        // Counts lines of every level, so the error may not be accompanied by warnings or other
        // messages.
        EXPECT_EQ(log->Lines().size(), 1u);
        EXPECT_FALSE(Settings::Has("server.language"));
        EXPECT_EQ(Settings::Get("server.language", "offline"), "offline");
        EXPECT_EQ(Settings::Get("camera"), "from-env") << "the environment still counts";
    }
}

TEST_F(SettingsTest, MissingFileIsSilent) {
    ScopedLogCapture log;
    Settings::Load();
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(Settings::Get("server.language"), "");
}

TEST_F(SettingsTest, TypedReadsFallBackWithAWarning) {
    // An empty optional means that the text does not parse as that type and the caller's fallback
    // is expected. For example, 2147483648 is one more than the largest 32-bit int, so only the
    // float read succeeds, and " 4" fails everywhere because leading space is not skipped.
    const struct {
        std::string value;
        std::optional<int> asInt;
        std::optional<float> asFloat;
        std::optional<bool> asBool;
    } cases[] = {
        {"42", 42, 42.f, std::nullopt},
        {"-7", -7, -7.f, std::nullopt},
        {"0", 0, 0.f, false},
        {"1", 1, 1.f, true},
        {"2.5", std::nullopt, 2.5f, std::nullopt},
        {"TRUE", std::nullopt, std::nullopt, true},
        {"off", std::nullopt, std::nullopt, false},
        {"Yes", std::nullopt, std::nullopt, true},
        {"4x", std::nullopt, std::nullopt, std::nullopt},
        {" 4", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"2147483648", std::nullopt, 2147483648.f, std::nullopt},
        {"nan", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.value + "\"");
        Settings::SetOverride("v", c.value);
        ScopedLogCapture log;
        EXPECT_EQ(Settings::GetInt("v", -99), c.asInt.value_or(-99));
        EXPECT_FLOAT_EQ(Settings::GetFloat("v", -9.5f), c.asFloat.value_or(-9.5f));
        // Bool is read with both fallbacks, so a fallback cannot pass for a parsed value.
        EXPECT_EQ(Settings::GetBool("v", true), c.asBool.value_or(true));
        EXPECT_EQ(Settings::GetBool("v", false), c.asBool.value_or(false));
        // Counts one warning per failed read, with bool counted twice because it is read twice.
        // "2.5" gives 1 + 0 + 2 = 3, and "42" gives 0 + 0 + 2 = 2.
        int failures = !c.asInt + !c.asFloat + 2 * !c.asBool;
        EXPECT_EQ(log->Texts(LogLevel::Warning).size(), static_cast<std::size_t>(failures));
    }
}

TEST(SettingsNames, EnvironmentName) {
    EXPECT_EQ(Settings::EnvironmentName("server.language"), "KESTREL_SERVER_LANGUAGE");
    EXPECT_EQ(Settings::EnvironmentName("camera-index.v2"), "KESTREL_CAMERA_INDEX_V2");
    EXPECT_EQ(Settings::EnvironmentName("languageServer"), "KESTREL_LANGUAGE_SERVER");
    EXPECT_EQ(Settings::EnvironmentName("signedUrlEndpoint"), "KESTREL_SIGNED_URL_ENDPOINT");
    // A capital after a lower-case letter starts a new word, so "MiB" splits into MI_B. "URL"
    // below has no lower-case letter before a capital and stays whole.
    EXPECT_EQ(Settings::EnvironmentName("net.maxReplyMiB"), "KESTREL_NET_MAX_REPLY_MI_B");
    EXPECT_EQ(Settings::EnvironmentName("URL"), "KESTREL_URL");
}

}  // namespace
}  // namespace platform
