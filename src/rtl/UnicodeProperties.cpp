/*
 * Answers character lookups from generated tables, by direct index for Arabic forms and by binary
 * search for the rest. A character without an entry yields itself, nullptr or 0, depending on the
 * lookup.
 */
#include "rtl/UnicodeProperties.h"

#include <algorithm>
#include <iterator>

namespace RTLService {
namespace {

struct CodePointPair {
    char32_t from, to;
};
struct BracketEntry {
    char32_t bracket, pairCanonical, canonical;
};
struct LamAlefEntry {
    char32_t alef, isolated, final;
};

#include "rtl/generated/UnicodeTables.inc"

// Needs the table sorted by ascending key. The search stops at the first key not below c, which
// may be the end or a larger key, hence both checks.
template <typename Entry, std::size_t N, typename Key>
const Entry* Find(const Entry (&table)[N], char32_t c, Key key) {
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
                               [&](const Entry& e, char32_t v) { return key(e) < v; });
    return (it != std::end(table) && key(*it) == c) ? &*it : nullptr;
}

}  // namespace

namespace unicode {
// The header's extern declarations give these constants external linkage; const alone would make
// them local to this file.
const std::uint16_t* const kStage1 = kPropertyStage1;
const std::uint16_t* const kStage2 = kPropertyStage2;
const unsigned kShift = kPropertyShift;
}  // namespace unicode

char32_t MirrorOf(char32_t c) {
    const auto* e = Find(kMirrorPairs, c, [](const CodePointPair& p) { return p.from; });
    return e ? e->to : c;
}

char32_t PairedBracketCanonical(char32_t c) {
    const auto* e = Find(kBrackets, c, [](const BracketEntry& b) { return b.bracket; });
    return e ? e->pairCanonical : c;
}

char32_t CanonicalBracket(char32_t c) {
    const auto* e = Find(kBrackets, c, [](const BracketEntry& b) { return b.bracket; });
    return e ? e->canonical : c;
}

const ArabicForms* FormsOf(char32_t letter) {
    if (letter < kFormsFirst || letter > kFormsLast) return nullptr;
    const ArabicForms& f = kForms[letter - kFormsFirst];
    // Rows are indexed by offset from kFormsFirst, so a letter in range without forms still has a
    // row, all zeros.
    return f.isolated == 0 && f.final == 0 && f.initial == 0 && f.medial == 0 ? nullptr : &f;
}

char32_t LamAlefLigature(char32_t alef, bool lamJoinsBefore) {
    const auto* e = Find(kLamAlef, alef, [](const LamAlefEntry& l) { return l.alef; });
    if (!e) return 0;
    return lamJoinsBefore ? e->final : e->isolated;
}

const char* UnicodeVersion() { return kUnicodeVersion; }

}  // namespace RTLService
