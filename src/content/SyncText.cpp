/*
 * Builds a quoted copy of a text for a log line, byte by byte.
 */
#include "content/SyncText.h"

#include <cstdio>

namespace TesselKit {

std::string Printable(std::string_view text, std::size_t maxBytes) {
    std::string out = "\"";
    // The limit counts input bytes, and an escaped byte grows to four characters: 64 of them
    // become 256.
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out + "\"";
}

}  // namespace TesselKit
