#include "rtl/RTL.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Utf8.h"
#include "rtl/LineConverter.h"

namespace RTLService {
namespace {

struct Workspace {
    std::vector<char32_t> text;
    std::vector<std::uint32_t> clusterEnds;
    std::string trial;
    LineConverter converter;
};

// One workspace per thread, so that conversions allocate only while their buffers grow. A measure
// that converts text itself gets a fresh one instead of the busy one.
class WorkspaceLease {
public:
    WorkspaceLease() {
        thread_local Workspace shared;
        thread_local bool busy = false;
        if (busy) {
            own_ = std::make_unique<Workspace>();
            ws_ = own_.get();
        } else {
            busy = true;
            busyFlag_ = &busy;
            ws_ = &shared;
        }
    }
    ~WorkspaceLease() {
        if (busyFlag_) *busyFlag_ = false;
    }
    WorkspaceLease(const WorkspaceLease&) = delete;
    WorkspaceLease& operator=(const WorkspaceLease&) = delete;
    Workspace& operator*() { return *ws_; }

private:
    Workspace* ws_ = nullptr;
    std::unique_ptr<Workspace> own_;
    bool* busyFlag_ = nullptr;
};

bool IsBreakSpace(char32_t c) {
    const BidiClass cls = GetBidiClass(c);
    return cls == BidiClass::WS || cls == BidiClass::S;
}

// Marks and invisible joiners stay with the character before them when a word is broken.
bool StartsCluster(char32_t c) {
    const BidiClass cls = GetBidiClass(c);
    return cls != BidiClass::NSM && cls != BidiClass::BN;
}

// The largest k in [1, count] for which fits(k) holds, assuming fits is monotone; 0 when fits(1) fails.
// Gallops then bisects, so a line of n characters costs O(log n) measurements.
template <typename Fits>
std::size_t LargestFitting(std::size_t count, Fits fits) {
    if (count == 0 || !fits(1)) return 0;
    std::size_t good = 1;
    std::size_t bad = count + 1;
    for (std::size_t probe = 2; probe <= count; probe *= 2) {
        if (!fits(probe)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    while (bad - good > 1) {
        const std::size_t mid = good + (bad - good) / 2;
        if (fits(mid)) good = mid;
        else bad = mid;
    }
    return good;
}

struct Word {
    std::size_t start, contentEnd, end;  // end includes the spaces after it
};

// Word-wraps one line (no line breaks inside) and appends the converted lines to out.
DigitScript WrapLine(std::span<const char32_t> line, float width, const RTL::Measure& measure,
                     const ConvertOptions& options, DigitScript context, Workspace& ws, std::string& out) {
    std::vector<Word> words;
    for (std::size_t i = 0; i < line.size();) {
        Word w{i, 0, 0};
        while (i < line.size() && IsBreakSpace(line[i])) ++i;  // only at the start of the line
        while (i < line.size() && !IsBreakSpace(line[i])) ++i;
        w.contentEnd = i;
        while (i < line.size() && IsBreakSpace(line[i])) ++i;
        w.end = i;
        words.push_back(w);
    }
    ws.clusterEnds.clear();
    for (std::size_t i = 1; i <= line.size(); ++i) {
        if (i == line.size() || StartsCluster(line[i])) ws.clusterEnds.push_back(static_cast<std::uint32_t>(i));
    }

    auto fits = [&](std::size_t from, std::size_t to) {
        ws.trial.clear();
        ws.converter.Convert(line.subspan(from, to - from), options, context, ws.trial);
        return measure(ws.trial) <= width;  // false for NaN
    };

    // Clusters of the current word from pos: [first, first + count) in clusterEnds.
    auto clustersFrom = [&](std::size_t from, std::size_t wordEnd, std::size_t& count) {
        const std::uint32_t* ends = ws.clusterEnds.data();
        const std::uint32_t* endsLast = ends + ws.clusterEnds.size();
        const std::uint32_t* first = std::upper_bound(ends, endsLast, static_cast<std::uint32_t>(from));
        const std::uint32_t* last = std::lower_bound(first, endsLast, static_cast<std::uint32_t>(wordEnd));
        count = static_cast<std::size_t>(last - first) + 1;
        return first;
    };

    bool firstLine = true;
    std::size_t pos = 0;
    for (std::size_t w = 0; w < words.size();) {
        const Word& word = words[w];
        std::size_t clusterCount = 0;
        const std::uint32_t* clusters = clustersFrom(pos, word.contentEnd, clusterCount);
        auto clustersFitting = [&] {
            return LargestFitting(clusterCount, [&](std::size_t k) { return fits(pos, clusters[k - 1]); });
        };
        // Inside a word broken before, look at its characters first: measuring the whole rest of a very
        // long word for every line would make breaking it quadratic.
        const bool midWord = pos > word.start;
        std::size_t take = midWord ? clustersFitting() : 0;
        std::size_t count = 0;
        if (!midWord || take == clusterCount) {
            count = LargestFitting(words.size() - w, [&](std::size_t k) { return fits(pos, words[w + k - 1].contentEnd); });
        }
        std::size_t end;
        if (count > 0) {
            end = words[w + count - 1].end;
            w += count;
        } else {
            // The word is too wide: as many of its characters as fit, at least one.
            if (!midWord) take = clustersFitting();
            if (take == 0) take = 1;
            end = clusters[take - 1];
            if (end == word.contentEnd) {
                end = word.end;
                ++w;
            }
        }
        if (!firstLine) out.push_back('\n');
        firstLine = false;
        context = ws.converter.Convert(line.subspan(pos, end - pos), options, context, out);
        pos = end;
    }
    return context;
}

template <typename ConvertLine>
std::string ConvertLines(std::string_view originalText, RTL::NumberFormat numberFormat, bool isLTRContext,
                         Workspace& ws, ConvertLine convertLine) {
    ws.text.clear();
    platform::DecodeUtf8(originalText, ws.text);
    ConvertOptions options{numberFormat, isLTRContext, false};
    DigitScript context = LineConverter::PrepareText(ws.text, options);

    std::string out;
    out.reserve(originalText.size() + originalText.size() / 2 + 16);
    const std::span<const char32_t> text(ws.text);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !LineConverter::IsLineBreak(text[i])) continue;
        context = convertLine(text.subspan(start, i - start), options, context, out);
        if (i < text.size()) platform::AppendUtf8(text[i], out);
        start = i + 1;
    }
    return out;
}

}  // namespace

std::string RTL::Convert(std::string_view originalText, NumberFormat numberFormat, bool isLTRContext) {
    WorkspaceLease lease;
    Workspace& ws = *lease;
    return ConvertLines(originalText, numberFormat, isLTRContext, ws,
                        [&](std::span<const char32_t> line, const ConvertOptions& options, DigitScript context,
                            std::string& out) { return ws.converter.Convert(line, options, context, out); });
}

std::string RTL::ConvertWordWrap(std::string_view originalText, float elementWidth, const Measure& measure,
                                 NumberFormat numberFormat, bool isLTRContext) {
    if (!measure) return Convert(originalText, numberFormat, isLTRContext);
    WorkspaceLease lease;
    Workspace& ws = *lease;
    return ConvertLines(originalText, numberFormat, isLTRContext, ws,
                        [&](std::span<const char32_t> line, const ConvertOptions& options, DigitScript context,
                            std::string& out) {
                            return WrapLine(line, elementWidth, measure, options, context, ws, out);
                        });
}

bool RTL::IsRTL(char32_t c) {
    const BidiClass cls = GetBidiClass(c);
    return cls == BidiClass::R || cls == BidiClass::AL;
}

bool RTL::IsRTLNumber(char32_t c) { return (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9); }

bool RTL::IsLTR(char32_t c) { return GetBidiClass(c) == BidiClass::L; }

bool RTL::IsLTRNumber(char32_t c) { return c >= U'0' && c <= U'9'; }

bool RTL::IsNumber(char32_t c) { return IsRTLNumber(c) || IsLTRNumber(c); }

}  // namespace RTLService
