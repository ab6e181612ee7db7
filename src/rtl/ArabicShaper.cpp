#include "rtl/ArabicShaper.h"

namespace RTLService {
namespace {

constexpr char32_t kLam = 0x0644;
constexpr char32_t kMerged = 0x110000;  // not a code point: marks the alef taken into a ligature

bool JoinsForward(JoiningType t) { return t == JoiningType::D || t == JoiningType::L || t == JoiningType::C; }
bool JoinsBackward(JoiningType t) { return t == JoiningType::D || t == JoiningType::R || t == JoiningType::C; }

char32_t FormFor(char32_t letter, JoiningType type, bool joinsBefore, bool joinsAfter) {
    // A non-joining letter (hamza) has one shape, which its own code point already draws.
    if (type == JoiningType::U) return letter;
    const ArabicForms* forms = FormsOf(letter);
    if (!forms) return letter;
    char32_t form;
    if (joinsBefore && joinsAfter) form = forms->medial;
    else if (joinsBefore) form = forms->final;
    else if (joinsAfter) form = forms->initial;
    else form = forms->isolated;
    return form ? form : letter;
}

}  // namespace

std::size_t ArabicShaper::Shape(std::span<char32_t> text, std::span<std::uint8_t> levels, std::span<BidiClass> classes) {
    const std::size_t n = text.size();
    // The last character that is not transparent, waiting for its follower to fix its form.
    std::size_t pending = n;
    JoiningType pendingType = JoiningType::U;
    bool pendingJoinsBefore = false;
    bool merged = false;

    auto connects = [&](std::size_t a, std::size_t b, JoiningType ta, JoiningType tb) {
        if (!JoinsForward(ta) || !JoinsBackward(tb)) return false;
        // ZWJ and ZWNJ carry no level of their own; letters in different directional runs stay apart.
        return classes[a] == BidiClass::BN || classes[b] == BidiClass::BN || levels[a] == levels[b];
    };

    for (std::size_t i = 0; i < n; ++i) {
        const JoiningType type = GetJoiningType(text[i]);
        if (type == JoiningType::T) continue;
        const bool joined = pending < n && connects(pending, i, pendingType, type);
        if (pending < n && text[pending] != kMerged) {
            const char32_t ligature = (joined && text[pending] == kLam) ? LamAlefLigature(text[i], pendingJoinsBefore) : 0;
            if (ligature) {
                text[pending] = ligature;
                text[i] = kMerged;
                merged = true;
            } else {
                text[pending] = FormFor(text[pending], pendingType, pendingJoinsBefore, joined);
            }
        }
        pending = i;
        pendingType = type;
        pendingJoinsBefore = joined;
    }
    if (pending < n && text[pending] != kMerged) text[pending] = FormFor(text[pending], pendingType, pendingJoinsBefore, false);
    if (!merged) return n;

    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == kMerged) continue;
        text[out] = text[i];
        levels[out] = levels[i];
        classes[out] = classes[i];
        ++out;
    }
    return out;
}

}  // namespace RTLService
