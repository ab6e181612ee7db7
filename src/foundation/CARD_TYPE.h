#pragma once
// The set a printed card belongs to: the main series or the educational set.
#include <cstdint>

enum class CARD_TYPE : std::int32_t { SERIES_VIVO_PLUS = 0, EDU = 1 };
