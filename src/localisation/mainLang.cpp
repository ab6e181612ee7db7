/*
 * Keeps the scene's texts, flag and labels in step with the stored language. Start runs LoadLang,
 * which picks the loaded text record and then waits for the flag picture; langConfirm stores a
 * newly chosen code and runs LoadLang again. swLang is a separate path: it fills the on-screen
 * labels and the shared name, diet and subclass lists from D, with English filling the gaps. The
 * text record and those lists are class-wide, so other components read them without an instance.
 */
#include "localisation/mainLang.h"

#include "content/LocalDataManager.h"
#include "content/ResourceLoader.h"
#include "foundation/PrefKeys.h"
#include "localisation/FlagTexture.h"
#include "localisation/LocalisedText.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "rtl/RTL.h"

namespace keys = TesselKit::PrefKeys;
using platform::Log;
using platform::Prefs;

namespace {

std::string Converted(const std::string& s) {
    return RTLService::RTL::Convert(s, RTLService::RTL::NumberFormat::Context, false);
}

// An index past the end gives an empty string, so lists of different lengths can be read with one
// counter. A negative index is not checked for; callers count up from 0.
std::string At(const std::vector<std::string>& v, int i) { return i < static_cast<int>(v.size()) ? v[i] : std::string(); }

}  // namespace

void mainLang::Describe(platform::TypeInfo<mainLang>& t) {
    t.Field("currentLang", &mainLang::currentLang)
        .Field("iFlag", &mainLang::iFlag)
        .Field("Rot", &mainLang::Rot)
        .Field("SCam", &mainLang::SCam)
        .Field("VRMode", &mainLang::VRMode)
        .Field("SC", &mainLang::SC)
        .Field("ARVR", &mainLang::ARVR)
        .Field("FFact", &mainLang::FFact)
        .Field("Skele", &mainLang::Skele)
        .Field("Drive", &mainLang::Drive)
        .Field("Act", &mainLang::Act)
        .Field("BLang", &mainLang::BLang)
        .Field("BSlfie", &mainLang::BSlfie)
        .Field("HoloMode", &mainLang::HoloMode)
        .Field("LInstruc", &mainLang::LInstruc)
        .Field("Inst1", &mainLang::Inst1)
        .Field("Inst2", &mainLang::Inst2)
        .Field("BGetCard", &mainLang::BGetCard)
        .Field("DYK", &mainLang::DYK)
        .Field("TTools", &mainLang::TTools)
        .Field("TFeatures", &mainLang::TFeatures)
        .Field("tDinNm", &mainLang::tDinNm)
        .Field("D", &mainLang::D)
        .Field("totalDinos", &mainLang::totalDinos)
        .Method("langConfirm", &mainLang::langConfirm)
        .Method("swLang", &mainLang::swLang)
        .Method("LoadLangData", &mainLang::StartLoadLangData);
}

void mainLang::Awake() {
    // The right-to-left flag follows the language the scene starts in.
    localisation::UpdateRtlPreference();
}

void mainLang::Start() {
    // The physics step is engine-wide and mainLangLib::Start sets 0.002 s, so this scene sets its
    // own: 0.02 s, or 50 steps a second.
    platform::Time::SetFixedDeltaTime(0.02f);
    StartRoutine(LoadLang());
}

platform::Routine mainLang::LoadLang() {
    const std::string lang = Prefs::GetString(keys::kLang);
    currentLang = LocalDataManager::langData.count(lang) ? lang : "eng";
    auto it = LocalDataManager::langData.find(currentLang);
    // When even the English record is not loaded the shared record is emptied, so getTFact returns
    // an empty string and not a fact in an earlier language.
    if (it != LocalDataManager::langData.end()) currentLangData = it->second;
    else currentLangData.reset();

    auto flag = std::make_shared<localisation::FlagResult>();
    co_await localisation::LoadFlag(lang, flag);
    Log::Info("flagPath: " + flag->path);
    // On a failed load the image keeps the sprite it had; the error is only logged.
    if (!flag->error.empty()) {
        Log::Error("requestFlag in IEnumerator LoadLang failed");
        Log::Error(flag->error);
    } else {
        if (iFlag) iFlag->sprite = flag->sprite;
        Log::Info("LoadLang in mainLang finished");
    }
    co_await platform::NextFrame();
}

std::string mainLang::getTFact(const std::string& displayed) const {
    return currentLangData ? currentLangData->getText(displayed, "fun_fact") : std::string();
}

// Compares the choice under kCurLang with the active code under kLang. Equal codes end here, which
// spares a reload; otherwise the new code must be stored before LoadLang starts, because LoadLang
// reads it back from the preferences.
void mainLang::langConfirm() {
    const std::string cur = Prefs::GetString(keys::kCurLang);
    if (cur == Prefs::GetString(keys::kLang)) return;
    Prefs::SetString(keys::kLang, cur);
    StartRoutine(LoadLang());
}

platform::Routine mainLang::LoadLangData() {
    if (ResourceLoader* loader = ResourceLoader::instance.get()) co_await loader->CheckResource(Prefs::GetString(keys::kLang));
}

// Pairs each label with its index in the ui list. The numbers must match the order of that list,
// and they have gaps: 5 and 10 to 12 have no label here. Every label in TTools shares entry 37 and
// every one in TFeatures entry 38. Pointers may be null for unset fields, which swLang skips.
std::vector<std::pair<int, platform::Text*>> mainLang::PositionLabels() const {
    std::vector<std::pair<int, platform::Text*>> out = {
        {0, Rot.get()},       {1, SCam.get()},     {2, VRMode.get()}, {3, SC.get()},    {4, ARVR.get()},
        {6, FFact.get()},     {7, Skele.get()},    {8, Drive.get()},  {9, Act.get()},   {13, LInstruc.get()},
        {15, BLang.get()},    {16, Inst1.get()},   {17, Inst2.get()}, {18, BGetCard.get()}, {19, DYK.get()},
        {35, HoloMode.get()}, {36, BSlfie.get()}};
    for (const auto& t : TTools) out.emplace_back(37, t.get());
    for (const auto& t : TFeatures) out.emplace_back(38, t.get());
    return out;
}

void mainLang::swLang() {
    // Stands in when no English record is loaded: its ui list sets the label count, and labels
    // beyond that count are left as they are.
    static const LanguageData kNone;
    const LanguageData& english = LocalDataManager::englishDefault ? *LocalDataManager::englishDefault : kNone;
    std::vector<std::string> labels(english.ui.size());
    Log::Warning("Switch lang " + std::to_string(labels.size()));
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // The English list sets the length. With 39 English entries and 37 in D, entries 0 to 36
        // come from D, or from English where D has "-", and 37 and 38 come from English.
        if (k < D.ui.size()) {
            labels[k] = D.ui[k] == "-" ? english.ui[k] : D.ui[k];
        } else {
            labels[k] = english.ui[k];
            Log::Warning("Passed " + std::to_string(k) + ". Try to set " + english.ui[k]);
        }
        for (char& c : labels[k])
            if (c == '\n') c = ' ';
    }
    const bool rtl = localisation::IsRtl();
    const int n = std::max(0, totalDinos);
    // All three lists get the same length n, so one dinosaur index is valid in each; a missing
    // entry in D becomes an empty string.
    tNames.assign(n, {});
    tDietary.assign(n, {});
    tSubclass.assign(n, {});
    for (int i = 0; i < n; ++i) {
        std::string sub = At(D.SUBCLASS, i);
        if (rtl && (sub.empty() || sub == "-")) sub = At(english.subclass, i);
        tNames[i] = rtl ? Converted(At(D.NAME, i)) : At(D.NAME, i);
        tDietary[i] = rtl ? Converted(At(D.DIETARY, i)) : At(D.DIETARY, i);
        tSubclass[i] = rtl ? Converted(sub) : sub;
    }
    for (const auto& [pos, label] : PositionLabels()) {
        if (!label || pos >= static_cast<int>(labels.size())) continue;
        label->text = rtl ? Converted(labels[pos]) : labels[pos];
        label->alignment = localisation::ReadingAlignment(label->alignment, rtl);
    }
    for (int i = 0; i < n && i < static_cast<int>(tDinNm.size()); ++i)
        if (tDinNm[i]) tDinNm[i]->text = tNames[i];
}
