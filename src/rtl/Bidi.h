#pragma once
// The Unicode Bidirectional Algorithm (UAX #9) for one paragraph shown as one line: levels and visual order.
#include <cstdint>
#include <span>
#include <vector>

#include "rtl/UnicodeProperties.h"

namespace RTLService {

enum class ParagraphDirection { LeftToRight, RightToLeft, Auto };

// Resolves embedding levels (rules P2 to I2, then L1 for the paragraph as a single line).
// Keeps its buffers between calls, so one resolver per thread converts without allocating.
class BidiResolver {
public:
    static constexpr int kMaxDepth = 125;

    // classes: the Bidi_Class of each character. codePoints: the characters themselves, used for
    // bracket pairs (rule N0); pass an empty span when only classes are known.
    void Resolve(std::span<const BidiClass> classes, std::span<const char32_t> codePoints,
                 ParagraphDirection direction);

    std::uint8_t ParagraphLevel() const { return paragraphLevel_; }

    // One level per character. Characters that rule X9 removes (embedding controls, BN) are kept and
    // carry the level of the character before them, so that a drawn string keeps them in place.
    std::span<const std::uint8_t> Levels() const { return levels_; }

    static bool IsRemovedByX9(BidiClass c) {
        return c == BidiClass::BN || (c >= BidiClass::LRE && c <= BidiClass::PDF);
    }

private:
    void FindMatchingIsolates();
    bool FirstStrongIsRtl(std::size_t begin, std::size_t end, bool& found) const;
    void ResolveExplicit();
    void BuildRuns();
    void ResolveSequence(std::size_t first, std::size_t last);
    void ResolveBrackets(std::span<const std::uint32_t> seq, BidiClass sos, BidiClass embedding);
    void ResolveRemovedAndTrailing();

    std::span<const BidiClass> original_;
    std::span<const char32_t> codePoints_;
    std::uint8_t paragraphLevel_ = 0;
    std::vector<BidiClass> types_;
    std::vector<std::uint8_t> levels_;
    std::vector<std::uint32_t> matchingPdi_;  // per isolate initiator; kNone when unmatched
    std::vector<std::uint32_t> stack_;
    // Level runs: kept_ lists the characters X9 keeps; run r covers kept_[runStart_[r], runStart_[r + 1]).
    std::vector<std::uint32_t> kept_;
    std::vector<std::uint32_t> runStart_;
    std::vector<std::uint8_t> runLevel_;
    std::vector<std::uint32_t> runAtChar_;  // per character: the run that begins with it, if any
    std::vector<std::uint32_t> sequence_;
    std::vector<std::uint8_t> runUsed_;
    struct Pair {
        std::uint32_t open, close;
    };
    std::vector<Pair> pairs_;
};

// Rule L2: the visual order (left to right) of a line as indexes into it.
void ReorderLine(std::span<const std::uint8_t> levels, std::vector<std::uint32_t>& visualToLogical);

}  // namespace RTLService
