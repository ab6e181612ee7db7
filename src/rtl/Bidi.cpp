/*
 * Works out the embedding level of each character with the Unicode Bidirectional Algorithm, and
 * turns the levels of a line into its visual order. Resolve runs the stages in a fixed order:
 * isolates are matched, explicit levels set, the text cut into isolating run sequences, each
 * sequence resolved, and the removed and trailing characters settled last. The stages share
 * members: original_ keeps the input classes, while types_ and levels_ are rewritten as the rules
 * apply. original_ and codePoints_ only view the caller's arrays, which must stay alive during
 * Resolve.
 */
#include "rtl/Bidi.h"

#include <algorithm>
#include <numeric>

namespace RTLService {
namespace {

// Marks an isolate initiator without a PDI in matchingPdi_, and a character that starts no run in
// runAtChar_.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// BD16 keeps at most this many open brackets.
constexpr int kMaxOpenBrackets = 63;

using BC = BidiClass;

bool IsIsolateInitiator(BC c) { return c == BC::LRI || c == BC::RLI || c == BC::FSI; }

bool IsNeutralOrIsolate(BC c) {
    return c == BC::B || c == BC::S || c == BC::WS || c == BC::ON || c == BC::LRI || c == BC::RLI ||
           c == BC::FSI || c == BC::PDI;
}

// Direction of a type for rules N0 to N2, where numbers count as right-to-left; ON when neutral.
BC StrongDirection(BC c) {
    if (c == BC::L) return BC::L;
    if (c == BC::R || c == BC::EN || c == BC::AN) return BC::R;
    return BC::ON;
}

// The next odd level for right-to-left, the next even one for left-to-right: from 0 these are 1
// and 2, from 1 they are 3 and 2.
std::uint8_t NextLevel(std::uint8_t level, bool rtl) {
    return rtl ? static_cast<std::uint8_t>((level + 1) | 1) : static_cast<std::uint8_t>((level + 2) & ~1);
}

}  // namespace

void BidiResolver::Resolve(std::span<const BidiClass> classes, std::span<const char32_t> codePoints,
                           ParagraphDirection direction) {
    original_ = classes;
    // Code points serve only the bracket rule; with a length that differs from the classes they
    // are dropped and that rule is skipped.
    codePoints_ = codePoints.size() == classes.size() ? codePoints : std::span<const char32_t>{};
    const std::size_t n = classes.size();
    types_.assign(classes.begin(), classes.end());
    levels_.assign(n, 0);
    // Must come first: the search for the first strong character jumps over isolates with this
    // table.
    FindMatchingIsolates();

    if (direction == ParagraphDirection::Auto) {
        bool found = false;
        paragraphLevel_ = FirstStrongIsRtl(0, n, found) ? 1 : 0;
    } else {
        paragraphLevel_ = direction == ParagraphDirection::RightToLeft ? 1 : 0;
    }
    // The paragraph level is set even for empty text.
    if (n == 0) return;

    ResolveExplicit();
    BuildRuns();
    ResolveRemovedAndTrailing();
}

// BD9: an isolate initiator matches the first PDI after it at the same isolate depth.
void BidiResolver::FindMatchingIsolates() {
    const std::size_t n = original_.size();
    matchingPdi_.assign(n, kNone);
    stack_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const BC t = original_[i];
        if (IsIsolateInitiator(t)) {
            stack_.push_back(static_cast<std::uint32_t>(i));
        } else if (t == BC::PDI) {
            if (!stack_.empty()) {
                matchingPdi_[stack_.back()] = static_cast<std::uint32_t>(i);
                stack_.pop_back();
            }
        } else if (t == BC::B) {
            // An isolate does not reach past a paragraph separator, so initiators still open here
            // stay unmatched.
            stack_.clear();
        }
    }
}

// P2 and P3 over [begin, end), skipping isolated text.
bool BidiResolver::FirstStrongIsRtl(std::size_t begin, std::size_t end, bool& found) const {
    for (std::size_t i = begin; i < end; ++i) {
        const BC t = original_[i];
        if (t == BC::L) {
            found = true;
            return false;
        }
        if (t == BC::R || t == BC::AL) {
            found = true;
            return true;
        }
        if (IsIsolateInitiator(t)) {
            // An unmatched initiator isolates the rest of the paragraph, so nothing after it can
            // count.
            if (matchingPdi_[i] == kNone) break;
            // Lands on the PDI, and the loop's increment then steps past it.
            i = matchingPdi_[i];
        } else if (t == BC::B) {
            break;
        }
    }
    found = false;
    return false;
}

// X1 to X8.
void BidiResolver::ResolveExplicit() {
    struct Entry {
        std::uint8_t level;
        BC override;  // ON when neutral
        bool isolate;
    };
    // Each push raises the level by at least one and none goes above kMaxDepth, so the entries,
    // the paragraph's own included, fit.
    Entry stack[kMaxDepth + 2];
    int top = 0;
    stack[0] = {paragraphLevel_, BC::ON, false};
    // Initiators refused for depth are counted instead of pushed, so that their closing characters
    // use up a count and do not pop a valid entry.
    int overflowIsolates = 0;
    int overflowEmbeddings = 0;
    int validIsolates = 0;
    const std::size_t n = original_.size();

    for (std::size_t i = 0; i < n; ++i) {
        const BC t = original_[i];
        switch (t) {
            case BC::RLE:
            case BC::LRE:
            case BC::RLO:
            case BC::LRO: {
                levels_[i] = stack[top].level;
                const std::uint8_t next = NextLevel(stack[top].level, t == BC::RLE || t == BC::RLO);
                // After one refusal the later ones are refused too, even if their level would fit;
                // otherwise the closing characters would no longer pair up in nesting order.
                if (next <= kMaxDepth && overflowIsolates == 0 && overflowEmbeddings == 0) {
                    const BC override = t == BC::RLO ? BC::R : t == BC::LRO ? BC::L : BC::ON;
                    stack[++top] = {next, override, false};
                } else if (overflowIsolates == 0) {
                    ++overflowEmbeddings;
                }
                break;
            }
            case BC::RLI:
            case BC::LRI:
            case BC::FSI: {
                // The initiator belongs to the surrounding text: it takes the outer level, and any
                // outer override, before the new entry is pushed.
                levels_[i] = stack[top].level;
                if (stack[top].override != BC::ON) types_[i] = stack[top].override;
                bool rtl = t == BC::RLI;
                if (t == BC::FSI) {
                    bool found = false;
                    // FSI takes its direction from its own content, up to the matching PDI or the
                    // end of the text; without a strong character it is left-to-right.
                    const std::size_t end = matchingPdi_[i] == kNone ? n : matchingPdi_[i];
                    rtl = FirstStrongIsRtl(i + 1, end, found);
                }
                const std::uint8_t next = NextLevel(stack[top].level, rtl);
                if (next <= kMaxDepth && overflowIsolates == 0 && overflowEmbeddings == 0) {
                    ++validIsolates;
                    stack[++top] = {next, BC::ON, true};
                } else {
                    ++overflowIsolates;
                }
                break;
            }
            case BC::PDI:
                if (overflowIsolates > 0) {
                    --overflowIsolates;
                } else if (validIsolates > 0) {
                    // Closing an isolate also closes the embeddings left open inside it. The loop
                    // must stop, since validIsolates above zero means an isolate entry is on the
                    // stack.
                    overflowEmbeddings = 0;
                    while (!stack[top].isolate) --top;
                    --top;
                    --validIsolates;
                }
                // Read after the pop, so a PDI gets the same level as the initiator it closes.
                levels_[i] = stack[top].level;
                if (stack[top].override != BC::ON) types_[i] = stack[top].override;
                break;
            case BC::PDF:
                // Inside an isolate refused for depth, a PDF has nothing to close: embeddings
                // there were not counted either.
                if (overflowIsolates > 0) {
                } else if (overflowEmbeddings > 0) {
                    --overflowEmbeddings;
                } else if (!stack[top].isolate && top >= 1) {
                    --top;
                }
                levels_[i] = stack[top].level;
                break;
            case BC::B:
                levels_[i] = paragraphLevel_;
                break;
            case BC::BN:
                levels_[i] = stack[top].level;
                break;
            default:
                levels_[i] = stack[top].level;
                if (stack[top].override != BC::ON) types_[i] = stack[top].override;
                break;
        }
    }
}

// X9 and X10: level runs of the kept characters, joined into isolating run sequences.
void BidiResolver::BuildRuns() {
    const std::size_t n = original_.size();
    kept_.clear();
    runStart_.clear();
    runLevel_.clear();
    runAtChar_.assign(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
        if (IsRemovedByX9(original_[i])) continue;
        if (kept_.empty() || levels_[i] != levels_[kept_.back()]) {
            // Only the first character of a run is entered, which lets a PDI be traced to the run
            // it starts.
            runAtChar_[i] = static_cast<std::uint32_t>(runStart_.size());
            runStart_.push_back(static_cast<std::uint32_t>(kept_.size()));
            runLevel_.push_back(levels_[i]);
        }
        kept_.push_back(static_cast<std::uint32_t>(i));
    }
    const std::size_t runCount = runStart_.size();
    // An end mark, so that run r covers runStart_[r] up to runStart_[r + 1] for the last run too.
    runStart_.push_back(static_cast<std::uint32_t>(kept_.size()));
    runUsed_.assign(runCount, 0);

    // For the classes L RLI R PDI in a left-to-right paragraph the levels are 0 0 1 0, giving
    // three runs. The first ends in the RLI and is joined to the third, which starts with its PDI;
    // the middle run becomes a sequence of its own.
    for (std::size_t r = 0; r < runCount; ++r) {
        if (runUsed_[r]) continue;
        sequence_.clear();
        std::size_t cur = r;
        while (true) {
            runUsed_[cur] = 1;
            sequence_.insert(sequence_.end(), kept_.begin() + runStart_[cur], kept_.begin() + runStart_[cur + 1]);
            const std::uint32_t last = kept_[runStart_[cur + 1] - 1];
            if (!IsIsolateInitiator(original_[last]) || matchingPdi_[last] == kNone) break;
            const std::uint32_t next = runAtChar_[matchingPdi_[last]];
            if (next == kNone || runUsed_[next]) break;
            cur = next;
        }
        ResolveSequence(r, cur);
    }
}

// W1 to I2 on the sequence in sequence_, whose first run is `first` and last run is `last`.
void BidiResolver::ResolveSequence(std::size_t first, std::size_t last) {
    const std::span<const std::uint32_t> seq(sequence_);
    const std::size_t m = seq.size();
    // Explicit levels: runs resolved earlier have had I1 and I2 applied to levels_ already.
    const std::uint8_t level = runLevel_[first];
    const std::uint8_t before = first > 0 ? runLevel_[first - 1] : paragraphLevel_;
    std::uint8_t after = paragraphLevel_;
    // A sequence that ends in an isolate initiator is bounded by the paragraph level, not by the
    // isolated text that follows it.
    if (!IsIsolateInitiator(original_[seq[m - 1]]) && last + 1 < runLevel_.size()) after = runLevel_[last + 1];
    // The higher level at each boundary decides: a level 0 run followed by a level 1 run has eos
    // R.
    const BC sos = (std::max(level, before) & 1) ? BC::R : BC::L;
    const BC eos = (std::max(level, after) & 1) ? BC::R : BC::L;
    const BC embedding = (level & 1) ? BC::R : BC::L;

    auto type = [&](std::size_t k) -> BC& { return types_[seq[k]]; };

    // W1: marks take the type of what they follow.
    BC prev = sos;
    for (std::size_t k = 0; k < m; ++k) {
        BC& t = type(k);
        // prev is updated after the change, so several marks in a row all take the type of the
        // same base character.
        if (t == BC::NSM) t = (IsIsolateInitiator(prev) || prev == BC::PDI) ? BC::ON : prev;
        prev = t;
    }
    // W2, W3: numbers after Arabic letters are Arabic numbers; Arabic letters are R.
    BC lastStrong = sos;
    for (std::size_t k = 0; k < m; ++k) {
        BC& t = type(k);
        if (t == BC::EN) {
            if (lastStrong == BC::AL) t = BC::AN;
        } else if (t == BC::L || t == BC::R) {
            lastStrong = t;
        } else if (t == BC::AL) {
            // lastStrong keeps AL although the type becomes R; numbers further on still need to
            // tell the two apart.
            lastStrong = BC::AL;
            t = BC::R;
        }
    }
    // W4: single separators between numbers of one kind.
    for (std::size_t k = 1; k + 1 < m; ++k) {
        BC& t = type(k);
        if (t != BC::ES && t != BC::CS) continue;
        const BC a = type(k - 1);
        if (a != type(k + 1)) continue;
        // EN CS EN becomes three EN, but AN ES AN keeps its separator, since only CS joins Arabic
        // numbers.
        if (a == BC::EN || (a == BC::AN && t == BC::CS)) t = a;
    }
    // W5: terminators next to European numbers.
    for (std::size_t k = 0; k < m;) {
        if (type(k) != BC::ET) {
            ++k;
            continue;
        }
        std::size_t j = k;
        while (j < m && type(j) == BC::ET) ++j;
        // The whole stretch of terminators changes when a European number touches either end: ET
        // EN ET becomes EN EN EN.
        if ((k > 0 && type(k - 1) == BC::EN) || (j < m && type(j) == BC::EN)) {
            for (std::size_t x = k; x < j; ++x) type(x) = BC::EN;
        }
        k = j;
    }
    // W6, W7.
    lastStrong = sos;
    for (std::size_t k = 0; k < m; ++k) {
        BC& t = type(k);
        if (t == BC::ES || t == BC::ET || t == BC::CS) {
            t = BC::ON;
        } else if (t == BC::EN) {
            // A European number after L acts as L, so in a level 0 run it stays at 0 instead of
            // being raised to 2.
            if (lastStrong == BC::L) t = BC::L;
        } else if (t == BC::L || t == BC::R) {
            lastStrong = t;
        }
    }

    // Brackets go after the weak types, which their content is judged by, and before the other
    // neutrals, which then see resolved brackets as strong neighbours.
    ResolveBrackets(seq, sos, embedding);

    // N1, N2: neutrals between two of the same direction take it, others the embedding direction.
    for (std::size_t k = 0; k < m;) {
        if (!IsNeutralOrIsolate(type(k))) {
            ++k;
            continue;
        }
        std::size_t j = k;
        while (j < m && IsNeutralOrIsolate(type(j))) ++j;
        const BC leading = k == 0 ? sos : StrongDirection(type(k - 1));
        const BC trailing = j == m ? eos : StrongDirection(type(j));
        // At level 0, R WS R makes the space R, while R WS L falls back to the embedding direction
        // L. Numbers count as R here, so R WS EN also gives R.
        const BC resolved = leading == trailing ? leading : embedding;
        for (std::size_t x = k; x < j; ++x) type(x) = resolved;
        k = j;
    }

    // I1, I2.
    for (std::size_t k = 0; k < m; ++k) {
        const BC t = type(k);
        std::uint8_t& l = levels_[seq[k]];
        // From an even level R goes up by one and numbers by two; from an odd level L and numbers
        // go up by one and R stays. Level 0 thus gives 1 and 2, and level 1 gives 2.
        if ((l & 1) == 0) {
            if (t == BC::R) l += 1;
            else if (t == BC::AN || t == BC::EN) l += 2;
        } else if (t == BC::L || t == BC::EN || t == BC::AN) {
            l += 1;
        }
    }
}

// BD16 and N0: paired brackets take the direction of what they enclose or of their context.
void BidiResolver::ResolveBrackets(std::span<const std::uint32_t> seq, BidiClass sos, BidiClass embedding) {
    if (codePoints_.empty()) return;
    const std::size_t m = seq.size();
    auto type = [&](std::size_t k) -> BC& { return types_[seq[k]]; };

    struct Opener {
        char32_t pair;
        std::uint32_t position;
    };
    Opener openers[kMaxOpenBrackets];
    int depth = 0;
    pairs_.clear();
    for (std::size_t k = 0; k < m; ++k) {
        // A bracket that an override has already made L or R takes no part in pairing.
        if (type(k) != BC::ON) continue;
        const char32_t c = codePoints_[seq[k]];
        const BracketType bracket = GetBracketType(c);
        if (bracket == BracketType::Open) {
            // With the stack full the search ends for this sequence; pairs found so far are still
            // resolved.
            if (depth == kMaxOpenBrackets) break;
            openers[depth++] = {PairedBracketCanonical(c), static_cast<std::uint32_t>(k)};
        } else if (bracket == BracketType::Close) {
            const char32_t canonical = CanonicalBracket(c);
            for (int d = depth - 1; d >= 0; --d) {
                if (openers[d].pair == canonical) {
                    pairs_.push_back({openers[d].position, static_cast<std::uint32_t>(k)});
                    // Drops the matched opener and any unmatched ones above it: in "( [ )" the
                    // round brackets pair and the square one is forgotten. A closer that matches
                    // nothing leaves the stack alone.
                    depth = d;
                    break;
                }
            }
        }
    }
    if (pairs_.empty()) return;
    // Pairs are found in closing order, inner before outer. They must be resolved in opening
    // order, because a resolved bracket counts as strong context for the pairs after it.
    std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) { return a.open < b.open; });

    for (const Pair& p : pairs_) {
        bool matchesEmbedding = false;
        bool opposite = false;
        for (std::size_t k = p.open + 1; k < p.close; ++k) {
            const BC d = StrongDirection(type(k));
            if (d == embedding) {
                matchesEmbedding = true;
                break;
            }
            if (d != BC::ON) opposite = true;
        }
        BC resolved = BC::ON;
        // Content in the embedding direction decides at once. With only the opposite direction
        // inside, the text before the opener decides: at level 0, R ( R ) makes the brackets R,
        // but L ( R ) makes them L.
        if (matchesEmbedding) {
            resolved = embedding;
        } else if (opposite) {
            BC context = sos;
            for (std::size_t k = p.open; k-- > 0;) {
                const BC d = StrongDirection(type(k));
                if (d != BC::ON) {
                    context = d;
                    break;
                }
            }
            resolved = context != embedding ? context : embedding;
        }
        // Nothing strong inside: the brackets stay neutral and are left to N1 and N2.
        if (resolved == BC::ON) continue;
        for (const std::uint32_t bracket : {p.open, p.close}) {
            type(bracket) = resolved;
            // Marks after a bracket follow its new type. original_ is asked because W1 has already
            // replaced NSM in types_.
            for (std::size_t k = bracket + 1; k < m && original_[seq[k]] == BC::NSM; ++k) type(k) = resolved;
        }
    }
}

// Levels for the characters X9 removed, then L1 for the paragraph as one line.
void BidiResolver::ResolveRemovedAndTrailing() {
    const std::size_t n = original_.size();
    std::uint8_t previous = paragraphLevel_;
    for (std::size_t i = 0; i < n; ++i) {
        // A removed character takes the final level of the one before it, or the paragraph level
        // at the start, so it does not split a run when the line is reordered.
        if (IsRemovedByX9(original_[i])) levels_[i] = previous;
        previous = levels_[i];
    }
    // Walks backwards, so whitespace, isolate controls and removed characters before a separator
    // or at the end return to the paragraph level. It tests original_, as types_ no longer tells
    // whitespace from letters.
    bool trailing = true;
    for (std::size_t i = n; i-- > 0;) {
        const BC t = original_[i];
        if (t == BC::S || t == BC::B) {
            levels_[i] = paragraphLevel_;
            trailing = true;
        } else if (trailing && (t == BC::WS || IsIsolateInitiator(t) || t == BC::PDI || IsRemovedByX9(t))) {
            levels_[i] = paragraphLevel_;
        } else {
            trailing = false;
        }
    }
}

// Rule L2: fills visualToLogical so that entry k is the logical index of the character shown at
// place k, counted from the left. The levels must be those of a single line.
void ReorderLine(std::span<const std::uint8_t> levels, std::vector<std::uint32_t>& visualToLogical) {
    const std::size_t n = levels.size();
    visualToLogical.resize(n);
    std::iota(visualToLogical.begin(), visualToLogical.end(), 0u);
    if (n == 0) return;
    std::uint8_t highest = 0;
    std::uint8_t lowest = 0xFF;
    for (const std::uint8_t l : levels) {
        highest = std::max(highest, l);
        lowest = std::min(lowest, l);
    }
    // The lowest odd level that can occur: 0 gives 1 and 2 gives 3. A line wholly at level 0
    // therefore skips the loop and keeps its order.
    const int lowestOdd = lowest | 1;
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t k = 0; k < n;) {
            // Levels are looked up through the current order, since higher levels have already
            // moved characters.
            if (levels[visualToLogical[k]] < level) {
                ++k;
                continue;
            }
            std::size_t j = k;
            while (j < n && levels[visualToLogical[j]] >= level) ++j;
            // For levels 1 1 2 2, the pass at level 2 gives 0 1 3 2 and the pass at level 1
            // reverses it all to 2 3 1 0: the level 2 pair reads left to right again, placed left
            // of the others.
            std::reverse(visualToLogical.begin() + k, visualToLogical.begin() + j);
            k = j;
        }
    }
}

}  // namespace RTLService
