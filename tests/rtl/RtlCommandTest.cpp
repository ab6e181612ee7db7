// "kestrel rtl": options, exit statuses and output, driven through streams.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/RtlCommand.h"
#include "platform/text/TextMeasure.h"
#include "rtl/support/BaseCharacters.h"

namespace kestrel {
namespace {

using RTLService::testing::DecodeUtf8;
using RTLService::testing::Hex;

struct Result {
    int status;
    std::string out, err;
};

// Calls RunRtl in this process with string streams in place of the standard ones. The arguments
// start after the command name, so an empty list means plain "rtl".
Result RunCommand(const std::vector<std::string>& args, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunRtl(args, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(RtlCommand, IsRegistered) {
    RegisterRtlCommand();
    EXPECT_EQ(Commands().count("rtl"), 1u);
}

TEST(RtlCommand, ConvertsStandardInput) {
    struct Row {
        std::vector<std::string> args;
        const char* input;
        std::u32string expected;
    };
    // Expected text is in drawing order. The first two rows show that a final line break is kept
    // and that none is added; the number format rows cover both ways to pass an option's value.
    const Row rows[] = {
        {{}, "سلام\n", U"\uFEE1\uFEFC\uFEB3\n"},
        {{}, "عمر 25", U"\u0662\u0665 \uFEAE\uFEE4\uFECB"},
        {{"--number-format", "farsi"}, "عمر 25", U"\u06F2\u06F5 \uFEAE\uFEE4\uFECB"},
        {{"--number-format=english"}, "عمر ٢٥", U"25 \uFEAE\uFEE4\uFECB"},
        {{"--ltr"}, "Hello שלום", U"Hello \u05DD\u05D5\u05DC\u05E9"},
        {{}, "Hello שלום", U"\u05DD\u05D5\u05DC\u05E9 Hello"},
        {{}, "", U""},
    };
    for (const Row& r : rows) {
        const Result result = RunCommand(r.args, r.input);
        EXPECT_EQ(result.status, 0) << r.input;
        // Comparing through Hex makes a mismatch readable as code points, whatever direction the
        // terminal draws the text in.
        EXPECT_EQ(Hex(DecodeUtf8(result.out)), Hex(r.expected)) << r.input;
        EXPECT_EQ(result.err, "");
    }
}

TEST(RtlCommand, WidthBreaksLinesToFitTheLabelFont) {
    const std::string text =
        "دایناسورها حدود ۱۶۵ میلیون سال بر زمین زندگی کردند و بعضی از آن‌ها (مانند T. rex) بسیار بزرگ بودند.";
    const Result result = RunCommand({"--width", "300"}, text);
    ASSERT_EQ(result.status, 0) << result.err;
    const auto& measure = platform::TextMeasure::Default();
    int lines = 0;
    std::istringstream out(result.out);
    std::string line;
    while (std::getline(out, line)) {
        ++lines;
        // Spaces at both ends are left out of the measurement, so only the visible part has to
        // fit. The left end counts too, because a right-to-left line in drawing order has its
        // logical end there. A blank line is measured as empty text.
        const auto first = line.find_first_not_of(' ');
        const auto last = line.find_last_not_of(' ');
        const std::string content = first == std::string::npos ? "" : line.substr(first, last - first + 1);
        EXPECT_LE(measure.Width(content), 300.f) << content;
    }
    // Empty output would pass the loop without one width check, so several lines are required.
    EXPECT_GT(lines, 2);
}

TEST(RtlCommand, RejectsBadInputAndUsage) {
    struct Row {
        std::vector<std::string> args;
        std::string input;
        const char* message;
    };
    // The reported byte is the zero-based offset where decoding fails: "abc" fills bytes 0 to 2,
    // so 0xFF is byte 3. The second row encodes the surrogate U+D800, which UTF-8 forbids although
    // its bytes have a valid pattern. "inf" and "12px" are widths that a lenient number parser
    // would accept in full or in part.
    const Row rows[] = {
        {{}, "abc\xFF", "rtl: the input is not valid UTF-8 (byte 3)"},
        {{}, "\xED\xA0\x80", "rtl: the input is not valid UTF-8 (byte 0)"},
        {{"--number-format", "roman"}, "x", "--number-format must be arabic, farsi, english or context"},
        {{"--number-format"}, "x", "--number-format needs a value"},
        {{"--width", "wide"}, "x", "--width must be a positive number of pixels"},
        {{"--width", "-5"}, "x", "--width must be a positive number of pixels"},
        {{"--width", "inf"}, "x", "--width must be a positive number of pixels"},
        {{"--width", "12px"}, "x", "--width must be a positive number of pixels"},
        {{"--colour"}, "x", "unknown argument \"--colour\""},
        {{"text"}, "x", "unknown argument \"text\""},
    };
    for (const Row& r : rows) {
        const Result result = RunCommand(r.args, r.input);
        EXPECT_EQ(result.status, 2) << r.message;
        // Nothing may be written before the failure is known, so a caller never receives partial
        // output.
        EXPECT_EQ(result.out, "") << r.message;
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
    }
}

TEST(RtlCommand, HelpGoesToStandardOutput) {
    const Result result = RunCommand({"--help"}, "");
    EXPECT_EQ(result.status, 0);
    // rfind limited to position 0 checks that the output begins with the usage line.
    EXPECT_EQ(result.out.rfind("usage: kestrel rtl", 0), 0u);
}

}  // namespace
}  // namespace kestrel
