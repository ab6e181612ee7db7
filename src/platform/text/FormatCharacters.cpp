/*
 * A fixed test on code point ranges, such as U+200B to U+200F, both ends included.
 */
#include "platform/text/FormatCharacters.h"

namespace platform {

bool IsIgnorableFormatCharacter(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

}  // namespace platform
