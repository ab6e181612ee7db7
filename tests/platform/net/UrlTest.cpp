/*
 * Checks the address helpers and the form encoder, mostly through tables of input and expected
 * output, with no network or files involved.
 */
#include <gtest/gtest.h>

#include "platform/net/Url.h"
#include "platform/net/WebForm.h"

using namespace platform;

namespace {

TEST(UrlTest, EncodesEverythingButUnreservedCharacters) {
    // Encoding works byte by byte, so the two-byte character gives two escapes. A space becomes
    // %20, never "+", and a real "+" is escaped as well. The explicit length keeps the zero byte,
    // which would otherwise end the string.
    const std::pair<std::string, std::string> cases[] = {
        {"english", "english"},
        {"a b", "a%20b"},
        {"a&b=c?d#e", "a%26b%3Dc%3Fd%23e"},
        {"-._~", "-._~"},
        {"dir/file", "dir%2Ffile"},
        {"100%", "100%25"},
        {"\xC3\xA9", "%C3%A9"},  // é in UTF-8
        {std::string("a\0b", 3), "a%00b"},
        {"+", "%2B"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlEncode(in), out) << in;
    // The path variant keeps the slashes that UrlEncode turns into %2F.
    EXPECT_EQ(UrlEncodePath("videos/a b.mp4"), "videos/a%20b.mp4");
}

TEST(UrlTest, ReadsTheScheme) {
    // The scheme comes back in lower case. It must start with a letter and contain no space;
    // anything else gives an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"http://x", "http"}, {"HTTPS://x", "https"}, {"file:///a", "file"}, {"ftp://x", "ftp"},
        {"/development/api", ""}, {"://x", ""}, {"", ""}, {"1http://x", ""}, {"ht tp://x", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlScheme(in), out) << in;
}

TEST(UrlTest, FileAddressesGiveTheLocalPathAsItStands) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"file:///data/dinlangs/eng.json", "/data/dinlangs/eng.json"},
        // "file:///" put in front of an absolute path.
        {"file:////data/dinlangs/eng.json", "/data/dinlangs/eng.json"},
        {"FILE:///a", "/a"},
        {"file://localhost/a/b", "/a/b"},
        {"file:///a%20b", "/a%20b"},  // not decoded: callers do not encode
        {"file:///", "/"},
        {"file://otherhost/a", std::nullopt},
        {"file:relative/a", std::nullopt},
        {"file://", std::nullopt},
        {"http://x/a", std::nullopt},
        {std::string("file:///a\0b", 11), std::nullopt},
    };
    for (const auto& [in, out] : cases) {
        const auto path = FileUrlPath(in);
        if (out) {
            // Has to be an ASSERT, as the next line dereferences the optional.
            ASSERT_TRUE(path) << in;
            EXPECT_EQ(path->string(), *out) << in;
        } else {
            EXPECT_FALSE(path) << in;
        }
    }
}

TEST(WebFormTest, FieldsAreUrlEncodedUntilAFilePartMakesItMultipart) {
    WebForm form;
    form.AddField("key", "a b&c=d").AddField("app", "dino").AddField("filepath", "videos/clip 1.mp4");
    EXPECT_FALSE(form.IsMultipart());
    // Slashes are escaped here too, since this is a field value and not a path.
    EXPECT_EQ(form.UrlEncoded(), "key=a%20b%26c%3Dd&app=dino&filepath=videos%2Fclip%201.mp4");
    // The file part joins the three earlier fields, which is why four parts are expected.
    form.AddBinaryData("file", "bytes", "clip.bin");
    EXPECT_TRUE(form.IsMultipart());
    EXPECT_EQ(form.parts().size(), 4u);
    EXPECT_TRUE(form.parts().back().isFile);
}

}  // namespace
