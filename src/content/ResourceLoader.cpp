/*
 * Runs the loading screen and the offline start of the content. Start leads through crDir,
 * SetupDataDir and a delayed RTO to OnTimeOut, which reads the built-in language list, waits for
 * LocalDataManager to load the pack and calls SetOffline. Meanwhile Update moves the shown
 * percentage towards nextProgress and, at 100, shows the splash object or loads the next scene.
 * CheckResource runs the OnTimeOut part again for another language. The static lists filled here
 * are read by LocalDataManager, so they must be ready before its load starts.
 */
#include "content/ResourceLoader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "content/ContentPaths.h"
#include "content/LanguageList.h"
#include "content/LocalDataManager.h"
#include "foundation/Config.h"
#include "foundation/PrefKeys.h"
#include "foundation/SceneLoader.h"
#include "platform/assets/AssetBundle.h"
#include "platform/core/Time.h"
#include "platform/folders/FileUtil.h"
#include "platform/log/Log.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"
#include "platform/prefs/Prefs.h"

namespace fs = std::filesystem;
namespace PrefKeys = TesselKit::PrefKeys;
using platform::Log;
using platform::Prefs;

namespace {

constexpr std::size_t kMaxListBytes = 4u << 20;

const std::string kLang(PrefKeys::kLang);
const std::string kVoMode(PrefKeys::kVoMode);
const std::string kOnline(PrefKeys::kOnline);

// True for an empty string too. The characters are taken as unsigned because std::isspace is
// undefined for negative values, which bytes of UTF-8 text can have.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// The built-in list as the offline road reads it; empty when it cannot be had.
Dinos ReadBuiltinList(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) Log::Info("ERROR is File not exists " + path.string());
    std::string why;
    // A file that cannot be read becomes an empty string, so the blank test below handles it
    // together with an empty file.
    const std::string text = platform::ReadFile(path, kMaxListBytes, &why).value_or(std::string());
    Log::Info("downloaded text: " + text);
    if (IsBlank(text)) {
        Log::Info("ERROR is NullOrWhiteSpace " + path.string());
        return {};
    }
    auto list = TesselKit::FromJson<Dinos>(text, &why);
    if (!list) {
        Log::Error("The language list " + path.string() + " cannot be read: " + why);
        return {};
    }
    return *list;
}

}  // namespace

// SetupDataDir refers to RTO by its name as a string, so a rename has to be made in both places.
void ResourceLoader::Describe(platform::TypeInfo<ResourceLoader>& t) {
    t.Field("tDLStat", &ResourceLoader::tDLStat)
        .Field("tPerc", &ResourceLoader::tPerc)
        .Field("GOSplash", &ResourceLoader::GOSplash)
        .Field("AssetName", &ResourceLoader::AssetName)
        .Field("loadProgress", &ResourceLoader::loadProgress)
        .Field("nextProgress", &ResourceLoader::nextProgress)
        .Field("isPlaying", &ResourceLoader::isPlaying)
        .Method("GoToNextScene", &ResourceLoader::GoToNextScene)
        .Method("RTO", &ResourceLoader::RTO)
        .Method("SetOffline", &ResourceLoader::SetOffline);
}

void ResourceLoader::ResetClassState() {
    instance.reset();
    country.clear();
    sk_country.clear();
    last_update.clear();
    thumb_url.clear();
}

// The newest loader takes the instance slot, unlike LocalDataManager, where the first one keeps
// it. The language preference is filled in before the routines start, because the pack key is made
// from it.
void ResourceLoader::Start() {
    platform::AssetBundle::UnloadAllAssetBundles(true);
    instance = this;
    platform::DontDestroyOnLoad(&gameObject());
    AddProgress(1, "checking ...");
    if (Prefs::GetString(kLang).empty()) Prefs::SetString(kLang, std::string(PrefKeys::kDefaultLang));
    // Tests for the key and not for the value, so a stored 0 survives.
    if (!Prefs::HasKey(kVoMode)) Prefs::SetInt(kVoMode, 1);
    Log::Info("Current Language : " + Prefs::GetString(kLang));
    StartRoutine(crDir());
}

platform::Routine ResourceLoader::crDir() {
    co_await platform::NextFrame();
    AddProgress(50, "checking local data ...");
    StartRoutine(SetupDataDir());
}

platform::Routine ResourceLoader::SetupDataDir() {
    co_await platform::NextFrame();
    // Starts the offline load after one second; the test keeps a second call from being queued
    // while one is pending.
    if (!IsInvoking("RTO")) Invoke("RTO", 1.f);
}

// A plain method, because Invoke calls by name; the routine itself has to be handed to
// StartRoutine.
void ResourceLoader::RTO() { StartRoutine(OnTimeOut()); }

platform::Routine ResourceLoader::OnTimeOut() {
    platform::Ref<ResourceLoader> self(this);
    // Raised before the first wait and lowered at the end, so CheckResource can tell a reload that
    // is still running from one that ended without a pack.
    offlineRunning_ = true;
    Log::Info("Time out");
    Log::Info("Detected lang set : " + (Prefs::HasKey(kLang) ? Prefs::GetString(kLang) : std::string("eng")));
    const fs::path path = TesselKit::ContentPaths::BuiltinLanguageList();
    co_await platform::NextFrame();
    if (!self) co_return;
    Log::Info("langlist path: " + path.string());
    const Dinos list = ReadBuiltinList(path);
    // Must be filled before LoadLocalDataPack, which pairs country with sk_country. An unreadable
    // list empties these four lists.
    country = list.country;
    sk_country = list.sk_country;
    thumb_url = list.thumb_url;
    last_update = list.last_update;

    Log::Info("Loading offline data");
    // Without a manager the routine still reaches SetOffline, so the loading screen does not stay
    // at 50.
    if (LocalDataManager* manager = LocalDataManager::instance.get()) co_await manager->LoadLocalDataPack();
    else Log::Error("ResourceLoader: there is no LocalDataManager; no pack is loaded");
    if (!self) co_return;
    SetOffline();
    offlineRunning_ = false;
}

// Clearing isPlaying lets Update work again. On a reload loadProgress may still be 100 or more,
// and then the next Update goes straight to its final step.
void ResourceLoader::SetOffline() {
    isPlaying = false;
    AddProgress(100, "preparing contents ...");
    Prefs::DeleteKey(kOnline);
    Log::Info("Request timed out");
}

// Sets the target and does not add to it: 50 after 1 gives 50. The target changes even when the
// label is gone.
void ResourceLoader::AddProgress(float progress, const std::string& msg) {
    if (platform::Text* label = tDLStat.get()) {
        label->text = msg;
        label->SetAllDirty();
    }
    nextProgress = progress;
}

// Update can overshoot, and the clamp hides it: 100.4 is shown as "100.0%".
std::string ResourceLoader::FormatPercent(float progress) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", static_cast<double>(platform::Mathf::Clamp(progress, 0.f, 100.f)));
    return buffer;
}

void ResourceLoader::Update() {
    if (isPlaying) return;
    if (loadProgress < nextProgress) {
        // A new speed is drawn on each climbing frame, in percent per second, and kept between
        // kMinSpeed and kMaxSpeed so that the bar neither stalls nor jumps.
        const float speed = platform::Mathf::Clamp(platform::Random::value() * kMaxSpeed, kMinSpeed, kMaxSpeed);
        loadProgress += speed * platform::Time::deltaTime();
        if (platform::Text* label = tPerc.get()) {
            label->text = FormatPercent(loadProgress);
            label->SetAllDirty();
        }
    }
    // Stands outside the climbing block so that a value already at 100 also ends the loading.
    if (loadProgress < 100) return;
    // Makes the final step run once; SetOffline is what allows it again.
    isPlaying = true;
    if (platform::SceneObject* splash = GOSplash.get()) {
        splash->SetActive(true);
        return;
    }
    Log::Warning("ResourceLoader: the splash object is gone; going on to the AR scene");
    GoToNextScene();
}

void ResourceLoader::GoToNextScene() {
    // Repeated here for calls that do not come through Update, which would otherwise go on
    // counting.
    isPlaying = true;
    SceneLoader::LoadScene(TesselKit::Config::SCENE_ARVR, 0);
}

// The new language must be in the preferences before this is called, since OnTimeOut and the pack
// load read it from there.
platform::Routine ResourceLoader::CheckResource(std::string lang) {
    platform::Ref<ResourceLoader> self(this);
    Log::Info("Checking downloaded data");
    LocalDataManager* manager = LocalDataManager::instance.get();
    if (manager && manager->dataPack) {
        Log::Info("disposing previous lang object");
        DataPack* pack = manager->dataPack.get();
        // The default pack's object stays: it serves again whenever a language has no pack.
        pack->Dispose(pack == manager->defPack.get());
        // Emptied so that the wait below ends with the new pack and not at once with the old one.
        manager->dataPack = nullptr;
    }
    Log::Info("unpacking data");
    StartRoutine(OnTimeOut());
    // A Ref and not the raw pointer, because the manager can be destroyed during the wait.
    platform::Ref<LocalDataManager> keeper(manager);
    // Without any pack to come (no manager, no default pack) the wait ends with the reload.
    co_await platform::Until([self, keeper] {
        LocalDataManager* m = keeper.get();
        return !self || !m || m->dataPack || !self->offlineRunning_;
    });
}
