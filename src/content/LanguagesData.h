#pragma once
// The texts of one language as item name -> key -> text, read from localised JSON: the built-in
// files of the read-only data folder (by file prefix and language code, English when the
// language has none) or texts handed over (a data pack's "desc" and "ui" texts).
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/LangJson.h"

namespace TesselKit::Tesselang {

// A built-in file that must exist (the English fallback) is missing or unreadable.
class LanguagesDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LanguagesData {
public:
    using Item = std::map<std::string, std::string>;
    // Selects the constructor that takes a JSON text.
    struct FromText {};

    // Language "eng", prefix "dino"; reads nothing.
    LanguagesData();
    // Sets both, then readLocalizedJson() (throws LanguagesDataError without the English files).
    explicit LanguagesData(std::string language, std::string filePrefix = "dino");
    // Reads `json` when it is given and not empty, else the built-in files (readLocalizedJson()).
    LanguagesData(FromText, std::optional<std::string> json, std::string language = "eng",
                  std::string filePrefix = "dino");

    // A non-empty `language` replaces the code; a non-empty `json` is read.
    void Initialize(const std::string& json, const std::string& language);
    // A non-empty `language` replaces the code; each text is read in order.
    void Initialize(const std::vector<std::string>& json, const std::string& language);
    // Sets the code and reads `json`.
    void LoadJson(std::string language, std::string json);

    // Reads the interface file and the description file of the language from the read-only
    // data folder, the English ones for those it lacks. Throws LanguagesDataError when an
    // English fallback file is missing or a chosen file cannot be read.
    void readLocalizedJson();
    // Reads the text last set as localised JSON into the table; items read before stay, an item
    // of the same name is replaced in its place. False, with an error line and the table
    // unchanged, when the text is not localised JSON.
    bool loadJson();

    // The item's texts by key, or null (and a warning line) when there is no such item.
    const Item* getItem(const std::string& item) const;
    // The text, "no item" when the item is missing, "no key" when the item lacks the key.
    std::string getText(const std::string& item, const std::string& key) const;
    // The text of `key` in whichever item holds it (the one whose name was added last wins);
    // "" when none does.
    std::string getText(const std::string& key) const;

    const std::string& lang() const { return _lang; }
    // The `update` of the record last read as an unsigned 32-bit decimal number. Throws
    // std::invalid_argument when it is empty or not a number, std::out_of_range when too large.
    std::uint32_t lastUpdate() const;

    const std::string& filePrefix() const { return _filePrefix; }
    const std::string& filePath() const { return _filePath; }
    const std::string& json() const { return _json; }
    const LangJsonData& jData() const { return _jData; }
    // Item names in the order they were first added.
    const std::vector<std::string>& itemNames() const { return _order; }

private:
    void ReadBuiltinFile(const std::string& path);

    std::string _lang = "eng";
    std::string _filePrefix = "dino";
    std::string _filePath;
    std::string _json;
    LangJsonData _jData;
    std::map<std::string, Item> _data;
    std::vector<std::string> _order;
};

}  // namespace TesselKit::Tesselang
