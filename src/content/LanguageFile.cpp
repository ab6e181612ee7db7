/*
 * Converts a language file's parallel arrays to the in-memory form and holds the rules for picking
 * an entry and comparing stamps.
 */
#include "content/LanguageFile.h"

#include <charconv>

LanguageData LanguageData::From(const cntDinos& file, bool copyUpdate) {
    LanguageData data;
    data.funFact = file.FUN_FACT;
    data.dinoName = file.NAME;
    data.dietary = file.DIETARY;
    data.subclass = file.SUBCLASS;
    data.description = file.DESC;
    data.ui = file.ui;
    if (copyUpdate) data.update = file.update;
    return data;
}

namespace TesselKit {

std::string TranslatedOrEnglish(const std::vector<std::string>& own, const std::vector<std::string>& english,
                                std::size_t index) {
    // Only "-" counts as untranslated; an empty own entry is returned as it is.
    if (index < own.size() && own[index] != "-") return own[index];
    return index < english.size() ? english[index] : std::string();
}

std::optional<std::int32_t> ReadStamp(std::string_view stamp) {
    constexpr std::size_t kDigits = 10;
    if (stamp.size() < kDigits) return std::nullopt;
    const std::string_view head = stamp.substr(0, kDigits);
    // Rejects a sign, which from_chars would accept in "-123456789".
    for (char c : head)
        if (c < '0' || c > '9') return std::nullopt;
    std::int32_t value = 0;
    // "1700000000123" gives 1700000000; "9999999999" passes the digit test but exceeds 2147483647
    // and fails here.
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), value);
    if (ec != std::errc() || end != head.data() + head.size()) return std::nullopt;
    return value;
}

}  // namespace TesselKit
