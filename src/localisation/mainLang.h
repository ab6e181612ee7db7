#pragma once
// The AR scene's language state: the current language's texts (the fun-fact lookup), its flag,
// and the older-format labels of the scene filled from the `D` record.
#include <optional>
#include <string>
#include <vector>

#include "content/JsonRecord.h"
#include "content/LanguageFile.h"
#include "content/LanguagesData.h"
#include "platform/core/Component.h"
#include "platform/core/FieldTraits.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace platform {
// The older-format texts as a scene field: the record's JSON object.
template <>
struct FieldTraits<cntDinos> {
    static nlohmann::json Save(const cntDinos& v, SaveContext&) { return nlohmann::json::parse(TesselKit::ToJson(v)); }
    static void Load(const nlohmann::json& j, cntDinos& v, LoadContext&) {
        std::string error;
        auto record = TesselKit::FromJson<cntDinos>(j.dump(), &error);
        if (!record) throw FieldError("a texts record: " + error);
        v = std::move(*record);
    }
};
}  // namespace platform

class mainLang : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainLang>& t);

    std::string currentLang;
    platform::Ref<platform::Image> iFlag;
    platform::Ref<platform::Text> Rot, SCam, VRMode, SC, ARVR, FFact, Skele, Drive, Act, BLang, BSlfie, HoloMode,
        LInstruc, Inst1, Inst2, BGetCard, DYK;
    std::vector<platform::Ref<platform::Text>> TTools, TFeatures, tDinNm;
    cntDinos D;
    int totalDinos = 20;

    static inline std::optional<TesselKit::Tesselang::LanguagesData> currentLangData;
    static inline std::vector<std::string> tNames, tDietary, tSubclass;

    void Awake() override;
    void Start() override;

    std::string getTFact(const std::string& displayed) const;
    void langConfirm();
    void swLang();
    platform::Routine LoadLang();
    platform::Routine LoadLangData();

private:
    void StartLoadLangData() { StartRoutine(LoadLangData()); }
    // The labels of the older-format positions, in the table's order.
    std::vector<std::pair<int, platform::Text*>> PositionLabels() const;
};
