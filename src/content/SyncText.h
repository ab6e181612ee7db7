#pragma once
// Texts from the language server as they may appear in a log line: quoted, control characters
// escaped, long texts cut, so that a hostile reply cannot forge or flood log lines.
#include <string>
#include <string_view>

namespace TesselKit {

std::string Printable(std::string_view text, std::size_t maxBytes = 64);

}  // namespace TesselKit
