/*
 * Builds two lookup tables from the system's Unicode data files and uses them to fold converted
 * and unconverted text to the same sorted list of characters. The constructor fills the tables
 * once and Of() only reads them afterwards. When a file cannot be opened the tables stay empty and
 * error_ is set, so a test has to check Error() before it relies on a comparison.
 */
#include "rtl/support/BaseCharacters.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/core/Utf8.h"

namespace RTLService::testing {
namespace {

// Empty fields between separators are kept, so field numbers hold, but an empty one at the end is
// dropped and an empty line gives no fields.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, sep)) fields.push_back(field);
    return fields;
}

}  // namespace

const BaseCharacters& BaseCharacters::Instance() {
    static const BaseCharacters instance;
    return instance;
}

BaseCharacters::BaseCharacters() {
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    std::ifstream mirroring("/usr/share/unicode/BidiMirroring.txt");
    if (!data || !mirroring) {
        error_ = "cannot read /usr/share/unicode/UnicodeData.txt or BidiMirroring.txt (package unicode-data)";
        return;
    }
    std::string line;
    while (std::getline(data, line)) {
        const auto fields = Split(line, ';');
        if (fields.size() < 6) continue;
        const std::string& decomposition = fields[5];
        // Each tag ends in a space, so what follows it is a plain list of hex numbers: "<final>
        // 0644 0627" is stored as lam and alef.
        for (const char* tag : {"<isolated> ", "<final> ", "<initial> ", "<medial> "}) {
            if (decomposition.rfind(tag, 0) != 0) continue;
            std::u32string parts;
            std::istringstream hex(decomposition.substr(std::char_traits<char>::length(tag)));
            std::string p;
            while (hex >> p) parts.push_back(static_cast<char32_t>(std::stoul(p, nullptr, 16)));
            forms_[static_cast<char32_t>(std::stoul(fields[0], nullptr, 16))] = parts;
        }
    }
    while (std::getline(mirroring, line)) {
        // A line that is only a comment becomes empty here and is skipped by the size check below.
        line = line.substr(0, line.find('#'));
        const auto fields = Split(line, ';');
        if (fields.size() < 2) continue;
        mirrors_[static_cast<char32_t>(std::stoul(fields[0], nullptr, 16))] =
            static_cast<char32_t>(std::stoul(fields[1], nullptr, 16));
    }
}

std::vector<char32_t> BaseCharacters::Of(std::u32string_view text) const {
    std::vector<char32_t> out;
    for (const char32_t c : text) {
        std::u32string parts(1, c);
        if (const auto f = forms_.find(c); f != forms_.end()) parts = f->second;
        for (char32_t p : parts) {
            if (p >= 0x0660 && p <= 0x0669) p = p - 0x0660 + U'0';
            else if (p >= 0x06F0 && p <= 0x06F9) p = p - 0x06F0 + U'0';
            // Both halves of a pair fold to the lower code point: "(" and ")" each become U+0028.
            if (const auto m = mirrors_.find(p); m != mirrors_.end()) p = std::min(p, m->second);
            out.push_back(p);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<char32_t> BaseCharacters::OfUtf8(std::string_view text) const { return Of(DecodeUtf8(text)); }

std::string Hex(std::u32string_view text) {
    std::string s;
    char buf[16];
    for (const char32_t c : text) {
        // 16 bytes are enough: a space, at most eight hex digits and the terminating zero.
        std::snprintf(buf, sizeof buf, "%s%04X", s.empty() ? "" : " ", static_cast<unsigned>(c));
        s += buf;
    }
    return s;
}

}  // namespace RTLService::testing
