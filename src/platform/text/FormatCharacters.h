#pragma once
// The character classes that measuring and drawing text agree on.
#include "platform/core/Utf8.h"

namespace platform {

// Invisible format characters (soft hyphen, joiners, direction marks and controls, word joiner
// and invisible operators, the byte order mark): shown as nothing.
bool IsIgnorableFormatCharacter(char32_t c);

}  // namespace platform
