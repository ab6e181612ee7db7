// RTL::Convert against GNU FriBidi's fribidi_log2vis, which applies the bidi algorithm with Arabic
// joining, shaping and lam-alef ligatures by default, on the same 1 MB of mixed right-to-left text.
// Both take UTF-8 lines in and give UTF-8 out. Prints the time ratio measured in this run.
#include <benchmark/benchmark.h>
#include <fribidi.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rtl/RTL.h"

namespace {

using RTLService::RTL;

// A lower bound rather than the exact size: Lines() adds whole lines until the total reaches
// 1,048,576 bytes, so the last line may run past it.
constexpr std::size_t kTextBytes = 1 << 20;

const std::vector<std::string>& Sentences() {
    static const std::vector<std::string> sentences = {
        "من ۲ کتاب (Kestrel) می‌خوانم.",
        "دایناسورها حدود ۱۶۵ میلیون سال بر زمین زندگی کردند و بعضی از آن‌ها (مانند T. rex) بسیار بزرگ بودند.",
        "پدر گفت: «بیا!» و ما ساعت 7:30 رفتیم.",
        "تیرانوسوروس رکس یکی از بزرگ‌ترین گوشت‌خواران بود؛ طول آن به ۱۲ متر می‌رسید.",
        "مَرْحَبًا بِكُمْ في Kestrel 2.0 [لا تقلق]",
        "السلام عليكم، عمري 25 سنة.",
        "عاش الديناصور ترايسيراتوبس قبل 68 مليون سنة، وكان له ثلاثة قرون (واحد على الأنف).",
        "هل تعلم أن البراكيوصور كان يأكل حوالي 400 كغ من النباتات يومياً؟",
        "אני גר ב-Tel Aviv מאז 2019 (בערך).",
        "הדינוזאור הגדול ביותר שנמצא אי פעם היה באורך של כ-35 מטרים!",
        "ברכיוזאורוס [Brachiosaurus] אכל עלים מצמרות העצים.",
        "اللغة: فارسی / عربی / עברית — Version 1.4.2 (build 77)",
    };
    return sentences;
}

// Lines of one to four sentences, picked with a fixed seed, up to 1 MB.
const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        // The standard fixes the output of mt19937 for a given seed, and plain remainders are used
        // instead of a library distribution, so each run converts the same text.
        std::mt19937 random(1);
        std::vector<std::string> out;
        std::size_t total = 0;
        while (total < kTextBytes) {
            std::string line;
            // A draw of 7 gives 1 + 7 % 4 = 4 sentences, a draw of 8 gives 1.
            const int count = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < count; ++i) {
                if (i) line += ' ';
                line += Sentences()[random() % Sentences().size()];
            }
            // The extra byte is the newline that Text() puts after each line, so the total equals
            // Text().size().
            total += line.size() + 1;
            out.push_back(std::move(line));
        }
        return out;
    }();
    return lines;
}

const std::string& Text() {
    static const std::string text = [] {
        std::string t;
        for (const std::string& line : Lines()) t += line + "\n";
        return t;
    }();
    return text;
}

void BM_RtlConvert(benchmark::State& state) {
    // Fetched before the loop, so that building the text on first use is not timed.
    const std::string& text = Text();
    for (auto _ : state) {
        std::string out = RTL::Convert(text, RTL::NumberFormat::Context, false);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// As the labels call it: one conversion per line.
void BM_RtlConvertPerLine(benchmark::State& state) {
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const std::string& line : Lines()) {
            std::string out = RTL::Convert(line, RTL::NumberFormat::Context, false);
            bytes += out.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    // Counts the newlines too, though Convert gets lines without them here, so that the byte rates
    // of all three benchmarks rest on the same figure.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

void BM_FriBidiLog2Vis(benchmark::State& state) {
    // Declared outside the loops so that their capacity is reused from line to line.
    std::vector<FriBidiChar> logical, visual;
    std::vector<char> utf8;
    for (auto _ : state) {
        std::string out;
        out.reserve(Text().size() * 3 / 2);
        for (const std::string& line : Lines()) {
            // A code point takes at least one byte in UTF-8, so the byte count is always enough
            // room for the decoded line.
            logical.resize(line.size() + 1);
            const FriBidiStrIndex length = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, line.data(),
                                                                      static_cast<FriBidiStrIndex>(line.size()),
                                                                      logical.data());
            visual.resize(static_cast<std::size_t>(length) + 1);
            // Set anew for each line, because log2vis also writes the direction it resolved back
            // through this pointer.
            FriBidiParType direction = FRIBIDI_PAR_RTL;
            // The null arguments are the position maps and embedding levels, which are not wanted
            // here.
            fribidi_log2vis(logical.data(), length, &direction, visual.data(), nullptr, nullptr, nullptr);
            // UTF-8 needs at most four bytes per code point: 10 code points get 41 bytes, one of
            // them to spare.
            utf8.resize(static_cast<std::size_t>(length) * 4 + 1);
            const FriBidiStrIndex bytes =
                fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual.data(), length, utf8.data());
            out.append(utf8.data(), static_cast<std::size_t>(bytes));
            // Puts back the line break that Lines() leaves out, so the output is laid out like
            // Text().
            out += '\n';
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text().size()));
}

BENCHMARK(BM_RtlConvert)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RtlConvertPerLine)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FriBidiLog2Vis)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each benchmark's time so that main can print the ratios of this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates such as means and failed runs are left out; with repetitions the last one
            // wins. The key is the bare function name, because the full run name also carries the
            // MinTime setting and main's lookup would miss it.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the benchmark flags it knows out of argv, so it must come before the check for
    // unrecognized ones.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                  : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Absent when a filter left the FriBidi benchmark out or it failed; then there is nothing to
    // divide by and no ratios are printed.
    const auto baseline = reporter.times.find("BM_FriBidiLog2Vis");
    if (baseline == reporter.times.end()) return 0;
    std::printf("\n%zu bytes in %zu lines. Time relative to FriBidi log2vis (below 1: faster):\n", Text().size(),
                Lines().size());
    for (const auto& [name, time] : reporter.times) {
        // Times are per iteration and all in milliseconds, so the units cancel: 6 ms against
        // FriBidi's 12 ms prints 0.50.
        if (name != baseline->first) std::printf("  %-22s %.2f\n", name.c_str(), time / baseline->second);
    }
    return 0;
}
