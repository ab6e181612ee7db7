#pragma once
// One language's data file with parallel arrays (as the language server delivers it and the
// cache keeps it), its in-memory form, and the rules for reading it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/JsonRecord.h"

// The language data file. Position i of each dinosaur array is the same dinosaur in every array
// and every language; "-" marks an entry that is not translated.
struct cntDinos {
    std::vector<std::string> ui;        // interface labels by position
    std::vector<std::string> NAME;      // dinosaur names
    std::vector<std::string> DIETARY;
    std::vector<std::string> SUBCLASS;
    std::vector<std::string> DESC;
    std::vector<std::string> FUN_FACT;
    std::string update;                 // stamp of this language's data
    std::int32_t rtl = 0;               // 1: written right to left

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("ui", self.ui);
        visit("NAME", self.NAME);
        visit("DIETARY", self.DIETARY);
        visit("SUBCLASS", self.SUBCLASS);
        visit("DESC", self.DESC);
        visit("FUN_FACT", self.FUN_FACT);
        visit("update", self.update);
        visit("rtl", self.rtl);
    }
};

// The in-memory form of a language data file.
struct LanguageData {
    std::vector<std::string> funFact;
    std::vector<std::string> dinoName;
    std::vector<std::string> dietary;
    std::vector<std::string> subclass;
    std::vector<std::string> description;
    std::vector<std::string> ui;
    std::string update;  // empty for the English default
    std::int32_t rtl = 0;  // never copied from the file

    // Copies the arrays of `file`; its stamp only when `copyUpdate` (the English default leaves it empty).
    static LanguageData From(const cntDinos& file, bool copyUpdate);

    template <class Self, class Visit>
    static void Fields(Self& self, Visit&& visit) {
        visit("funFact", self.funFact);
        visit("dinoName", self.dinoName);
        visit("dietary", self.dietary);
        visit("subclass", self.subclass);
        visit("description", self.description);
        visit("ui", self.ui);
        visit("update", self.update);
        visit("rtl", self.rtl);
    }
};

namespace TesselKit {

// The entry at `index` of a language's array, or the English entry at the same position when the
// language's entry is "-" or beyond the end of its array ("" when English has none either).
std::string TranslatedOrEnglish(const std::vector<std::string>& own, const std::vector<std::string>& english,
                                std::size_t index);

// The value of an update stamp for comparison: its first ten characters as a signed 32-bit
// decimal number (the larger is newer). nullopt when the stamp is shorter than ten characters,
// or they are not digits, or their value does not fit.
std::optional<std::int32_t> ReadStamp(std::string_view stamp);

}  // namespace TesselKit
