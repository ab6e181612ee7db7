/*
 * Checks that JSON text and files are parsed under limits on size and nesting, and that bad input
 * yields no value and an error text. The first test feeds in broken or extremely nested text, the
 * second probes the exact edges of the limits, and the third shows that the file reader applies
 * the nesting check too and reports a file it cannot read.
 */
#include <gtest/gtest.h>

#include "platform/core/JsonInput.h"
#include "platform/folders/TestFolders.h"

namespace {

using platform::JsonLimits;
using platform::ParseJson;

std::string Nested(int depth, char open, char close) { return std::string(depth, open) + std::string(depth, close); }

TEST(JsonInputTest, BadOrHostileTextGivesAnErrorNotACrash) {
    const struct {
        const char* name;
        std::string text;
        const char* error;  // start of the error text
    } cases[] = {
        {"cut short", R"({"a": [1, 2)", "is not valid JSON"},
        {"arrays 100,000 deep", Nested(100000, '[', ']'), "nests deeper than 128 levels"},
        {"objects 50,000 deep", [] {
             std::string t;
             for (int i = 0; i < 50000; ++i) t += R"({"x":)";
             return t + "1" + std::string(50000, '}');
         }(),
         "nests deeper than 128 levels"},
        {"a number too large for a double", R"({"n": 1e400})", "holds a value out of range"},
        {"bad UTF-8", "\"\xff\"", "is not valid JSON"},
        {"empty", "", "is not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, &error).has_value());
        // rfind from position 0 matches only at the start, so details that follow the expected
        // words do not matter.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(JsonInputTest, TheLimitsAreExactAndGoodTextParses) {
    std::string error;
    // The limits here are 64 bytes and 4 levels: four nested arrays pass and five fail. The 65
    // spaces and a digit below make 66 bytes, refused for size although the JSON is valid.
    EXPECT_TRUE(ParseJson(Nested(4, '[', ']'), &error, JsonLimits{64, 4}).has_value()) << error;
    EXPECT_FALSE(ParseJson(Nested(5, '[', ']'), &error, JsonLimits{64, 4}).has_value());
    EXPECT_FALSE(ParseJson(std::string(65, ' ') + "1", &error, JsonLimits{64, 4}).has_value());
    EXPECT_EQ(error, "is larger than 64 bytes");
    auto j = ParseJson(R"({"name": "Rex", "size": [12.3, 4], "ok": true})", &error);
    ASSERT_TRUE(j.has_value()) << error;
    // Exact equality holds because the parsed text and the literal both round to the double
    // nearest 12.3.
    EXPECT_EQ((*j)["size"][0], 12.3);
}

TEST(JsonInputTest, FilesAreReadWithTheSameChecks) {
    platform::testing::TempDir tmp;
    std::string error;
    EXPECT_FALSE(platform::ReadJsonFile(tmp / "missing.json", &error).has_value());
    EXPECT_EQ(error.rfind("cannot be read", 0), 0u) << error;
    platform::testing::WriteText(tmp / "deep.json", Nested(3000, '[', ']'));
    EXPECT_FALSE(platform::ReadJsonFile(tmp / "deep.json", &error).has_value());
    EXPECT_EQ(error, "nests deeper than 128 levels");
    platform::testing::WriteText(tmp / "ok.json", R"([1, 2, 3])");
    EXPECT_EQ(platform::ReadJsonFile(tmp / "ok.json", &error)->size(), 3u);
}

}  // namespace
