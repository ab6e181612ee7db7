#pragma once
// Character properties the conversion needs, looked up in tables generated from the Unicode data files.
#include <cstdint>

namespace RTLService {

// Bidi_Class values (UAX #9, table 4).
enum class BidiClass : std::uint8_t {
    L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON, LRE, LRO, RLE, RLO, PDF, LRI, RLI, FSI, PDI
};

// Joining_Type values (ArabicShaping.txt): non-joining, dual, right, left, join-causing, transparent.
enum class JoiningType : std::uint8_t { U, D, R, L, C, T };

enum class BracketType : std::uint8_t { None, Open, Close };

namespace unicode {

extern const std::uint16_t* const kStage1;
extern const std::uint16_t* const kStage2;
extern const unsigned kShift;

inline std::uint16_t PropertyWord(char32_t c) {
    if (c > 0x10FFFF) c = 0xFFFD;
    const unsigned block = kStage1[c >> kShift];
    return kStage2[(block << kShift) | (c & ((1u << kShift) - 1))];
}

}  // namespace unicode

inline BidiClass GetBidiClass(char32_t c) { return static_cast<BidiClass>(unicode::PropertyWord(c) & 0x1F); }
inline JoiningType GetJoiningType(char32_t c) { return static_cast<JoiningType>((unicode::PropertyWord(c) >> 5) & 0x7); }
inline bool IsBidiMirrored(char32_t c) { return (unicode::PropertyWord(c) >> 8) & 1; }
inline BracketType GetBracketType(char32_t c) { return static_cast<BracketType>((unicode::PropertyWord(c) >> 9) & 0x3); }

// The Bidi_Mirroring_Glyph of c, or c itself when it has none.
char32_t MirrorOf(char32_t c);

// For a bracket: the canonical form of its Bidi_Paired_Bracket; for a closing bracket compare it with
// CanonicalBracket of the opening one's pair. Returns c for other characters.
char32_t PairedBracketCanonical(char32_t c);
char32_t CanonicalBracket(char32_t c);

// Presentation forms of an Arabic-script letter (0 where it has none), or nullptr.
struct ArabicForms {
    char32_t isolated, final, initial, medial;
};
const ArabicForms* FormsOf(char32_t letter);

// The lam-alef ligature for this alef (isolated when the lam does not join the letter before it),
// or 0 when there is none.
char32_t LamAlefLigature(char32_t alef, bool lamJoinsBefore);

// The Unicode version the tables were generated from, e.g. "15.0.0".
const char* UnicodeVersion();

}  // namespace RTLService
