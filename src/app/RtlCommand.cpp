/*
 * Filters right-to-left text from an input stream into the form a left-to-right label can show.
 * Options are checked first, then the whole input is read, limited in size and checked as UTF-8,
 * and only then converted, so no partial result is written for refused input. A width chooses the
 * converter that also breaks lines, measuring with the default label font. Refusals print a
 * message and return 2.
 */
#include "app/RtlCommand.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/Command.h"
#include "platform/core/Utf8.h"
#include "platform/text/TextMeasure.h"
#include "rtl/RTL.h"

namespace kestrel {
namespace {

using RTLService::RTL;

// 64 shifted left by 20 is 67,108,864 bytes; the error message shifts back to print 64.
constexpr std::size_t kMaxInputBytes = 64u << 20;

constexpr const char* kUsage =
    "usage: kestrel rtl [--number-format arabic|farsi|english|context] [--ltr] [--width PIXELS]\n"
    "\n"
    "Reads UTF-8 text from standard input and writes it as a left-to-right label draws it: Arabic\n"
    "letters joined, each line in visual order, brackets mirrored, digits shaped.\n"
    "  --number-format F  digit shapes (default context: digits follow the script around them)\n"
    "  --ltr              the text is a left-to-right paragraph (default right-to-left)\n"
    "  --width PIXELS     also break lines to fit PIXELS, measured with the label font at its\n"
    "                     default size (setting text.default_font_size)\n";

// Without a width, lines are not wrapped; an empty optional says so, as 0 is not an accepted
// width.
struct Request {
    RTL::NumberFormat numberFormat = RTL::NumberFormat::Context;
    bool ltr = false;
    std::optional<float> width;
    bool help = false;
};

int Usage(std::ostream& err, const std::string& problem) {
    err << "rtl: " << problem << "\n" << kUsage;
    return 2;
}

std::optional<RTL::NumberFormat> ParseNumberFormat(std::string_view name) {
    if (name == "arabic") return RTL::NumberFormat::Arabic;
    if (name == "farsi") return RTL::NumberFormat::Farsi;
    if (name == "english") return RTL::NumberFormat::English;
    if (name == "context") return RTL::NumberFormat::Context;
    return std::nullopt;
}

// Returns a problem to report, or an empty string.
std::string Parse(const std::vector<std::string>& args, Request& request) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            request.help = true;
            continue;
        }
        if (arg == "--ltr") {
            request.ltr = true;
            continue;
        }
        const auto eq = arg.find('=');
        // "--width=200" and "--width 200" both work; without '=' the name is the whole argument.
        // It is checked before the value, so an unknown option is reported as such, not as lacking
        // a value.
        const std::string name = arg.substr(0, eq);
        if (name != "--number-format" && name != "--width") return "unknown argument \"" + arg + "\"";
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return name + " needs a value";
        }
        if (name == "--number-format") {
            const auto format = ParseNumberFormat(value);
            if (!format) return "--number-format must be arabic, farsi, english or context, not \"" + value + "\"";
            request.numberFormat = *format;
        } else {
            float width = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), width);
            // The number must use up the whole text: "200px" stops at the p and is refused, and so
            // are "inf", "nan", zero and negative widths.
            if (value.empty() || ec != std::errc() || end != value.data() + value.size() || !std::isfinite(width) ||
                width <= 0) {
                return "--width must be a positive number of pixels, not \"" + value + "\"";
            }
            request.width = width;
        }
    }
    return "";
}

// False when the input is larger than the limit.
bool ReadAll(std::istream& in, std::string& text) {
    char buffer[1 << 16];
    // The last block is usually short: read then reports failure although bytes arrived, and
    // gcount keeps them from being lost. At the end of input both are false and the loop stops.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so memory use exceeds the limit by at most one 64 KiB buffer.
        // Input of exactly the limit passes.
        if (text.size() > kMaxInputBytes) return false;
    }
    return true;
}

}  // namespace

// The streams are parameters, so the command can run on any text source; the overload below passes
// the process's own.
int RunRtl(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    Request request;
    if (const std::string problem = Parse(args, request); !problem.empty()) return Usage(err, problem);
    if (request.help) {
        out << kUsage;
        return 0;
    }
    std::string text;
    if (!ReadAll(in, text)) {
        err << "rtl: the input is larger than " << (kMaxInputBytes >> 20) << " MiB\n";
        return 2;
    }
    // Must come before the conversion, which gets the text as UTF-8. The reported position is a
    // byte offset, not a character count.
    if (const std::size_t bad = platform::FindInvalidUtf8(text); bad != std::string::npos) {
        err << "rtl: the input is not valid UTF-8 (byte " << bad << ")\n";
        return 2;
    }
    if (request.width) {
        const auto measure = platform::TextMeasure::Default().Measurer();
        out << RTL::ConvertWordWrap(text, *request.width, measure, request.numberFormat, request.ltr);
    } else {
        // The result is written as it comes, with no newline added here.
        out << RTL::Convert(text, request.numberFormat, request.ltr);
    }
    out.flush();
    return 0;
}

int RunRtl(const std::vector<std::string>& args) { return RunRtl(args, std::cin, std::cout, std::cerr); }

void RegisterRtlCommand() {
    // The cast selects the overload that takes only the arguments; the bare name would be
    // ambiguous for CommandMain.
    RegisterCommand("rtl", "convert right-to-left text from stdin for left-to-right labels: [--number-format F] [--ltr] [--width PX]",
                static_cast<int (*)(const std::vector<std::string>&)>(RunRtl));
}

}  // namespace kestrel
