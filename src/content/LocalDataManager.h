#pragma once
// The app-wide keeper of the language content: the texts of every language loaded so far, the
// English reference texts, the code-to-name table of the languages and the current language's
// data pack, loaded from the asset catalogue with the built-in default (English) pack as the
// fallback. Also the path rules of the built-in and cached language files. One instance, made
// with its scene object before the loading sequence runs; it survives scene loads.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "content/DataPack.h"
#include "content/LanguageFile.h"
#include "content/LanguageList.h"
#include "content/LanguagesData.h"
#include "content/RecordFields.h"
#include "platform/assets/AssetCatalogue.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

class LocalDataManager : public platform::Component {
public:
    using LanguagesData = TesselKit::Tesselang::LanguagesData;
    static void Describe(platform::TypeInfo<LocalDataManager>& t);

    // --- class-wide, for the whole run ---
    // The first instance created (null once it is gone).
    static inline platform::Ref<LocalDataManager> instance;
    // The English texts of the older file format; empty until GetEnglishDefault has run.
    static inline std::optional<LanguageData> englishDefault;
    // The text of the local language list last read.
    static inline std::string languageList;
    // The texts of each loaded language, by language code.
    static inline std::map<std::string, LanguagesData> langData;
    // One entry, "eng": the English texts of the default pack.
    static inline std::map<std::string, LanguagesData> defaultLangData;
    // Language code -> the language server's name of it.
    static inline std::map<std::string, std::string> sk2country;
    // Empties the class-wide state (a fresh run; tests).
    static void ResetClassState();

    // --- per instance ---
    std::string sourcePath;  // folder of the built-in files (the read-only data folder)
    std::string targetPath;  // the persistent data folder + "dinlangs/"
    std::string iconPath = "icon_lang/";
    std::string languagePath = "language/";
    std::string iconExtension = ".png";
    std::string languageExtension = ".json";
    AvailableLang langlistObj;
    // The pack set up in the scene with the English texts and voice-over; always there.
    platform::Ref<DataPack> defPack;
    // The current language's pack; none while a pack is being loaded.
    platform::Ref<DataPack> dataPack;
    // The catalogue load that produced dataPack; the language selection releases it before a
    // change of language.
    bool isHandleAvailable = false;
    std::shared_ptr<platform::CatalogueOperation> addressableHandle;
    platform::RoutineHandle languageListCoroutine;

    // True when the "lang" preference is "jpn" (one test, two names).
    static bool IsCurrentLanguageJapan();
    static bool isEduMode();

    // Loads the current language's pack from the catalogue (key: the loader's AssetName with
    // every "*" replaced by the language code) and builds its texts; the default pack stands in
    // when the catalogue cannot deliver one. Not re-entrant.
    platform::Routine LoadLocalDataPack();
    // langData[lang] from the current pack's texts, each one the default pack's when the current
    // pack lacks it; sets "pwait".
    void PopulateLangData(const std::string& lang);
    // defaultLangData["eng"] the same way; leaves "pwait" alone.
    void PopulateDefaultLangData();

    // Sets the paths and starts GetLocalLanguageList (kept in languageListCoroutine).
    void InitLocalData();
    // Makes the cache copy of the built-in list when there is none, reads the built-in list and
    // reads the built-in texts of every language it names that is not loaded yet.
    platform::Routine GetLocalLanguageList();
    // Makes sure targetPath exists; without a list, waits for the language-list routine and reads
    // its text; then loads the English default.
    platform::Routine StartCopy(std::optional<AvailableLang> data);
    // Reads `source` through a request and writes its bytes to `target` (replacing it) when the
    // request succeeded.
    platform::Routine CopyData(std::string source, std::string target);
    // Writes `data` to the persistent data folder joined with the relative `path`.
    bool SaveFile(const std::string& path, const std::string& data);

    // Category 0: whether the built-in flag file exists; 1: the built-in language file; below 0:
    // false. Throws std::out_of_range("Index out of range") for 2 or more.
    bool IsAvailable(const std::string& identifier, int category) const;
    std::string GetFlagSource(const std::string& id) const;
    std::string GetLanguageSource(const std::string& id) const;
    std::string GetFlagTarget(const std::string& id) const;
    std::string GetLanguageTarget(const std::string& id) const;

    // englishDefault from the cached "dinlangs/eng.json".
    platform::Routine GetEnglishDefault();
    // Reads the built-in language data file of `identifier` and hands it to onSuccess.
    platform::Routine LoadLanguageData(std::string identifier, std::function<void(const LanguageData&)> onSuccess);

    // Whether `data` is newer than the stamp stored for the language name `identifier` (true when
    // none is stored). Throws std::invalid_argument when a stamp does not start with ten digits
    // that fit a signed 32-bit number.
    static bool IsUpdated(const std::string& identifier, const LanguageData& data);
    // The address a request reads a local file through: "file:///" + the path.
    static std::string PathCorrection(const std::string& path);

    void Awake() override;
    void Start() override;

private:
    void SetPaths();
    LanguagesData BuildTexts(const std::string& lang) const;
};
