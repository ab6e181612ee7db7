/*
 * Turns the voice-over mode stored in the preferences into live title and description packs.
 * Initialize indexes the audio sets by mode and then calls InstancingPack, which picks the
 * templates and creates whichever instances are missing. SetPackMode replaces the instances by
 * disposing of them and running InstancingPack again. Each instance is tracked by a reference and
 * an availability flag, which are set and cleared together.
 */
#include "content/DataPack.h"

#include <string>

#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

namespace {

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Read from the preferences on each call, so a new mode takes effect at the next InstancingPack or
// SetPackMode. The result is empty when the stored number is no known mode.
std::optional<AudioSetMode> CurrentMode() {
    return AudioSetModeFrom(static_cast<std::int64_t>(platform::Prefs::GetInt(std::string(TesselKit::PrefKeys::kVoMode))));
}

// Instantiates a voice-over pack template; its root must carry a VOPack. The copy survives
// scene loads.
VOPack* MakeInstance(const std::shared_ptr<platform::Template>& tmpl, const char* which) {
    platform::SceneObject* obj = platform::Instantiate(tmpl);
    if (!obj) {
        platform::Log::Error(std::string("DataPack: the ") + which + " voice-over pack cannot be instantiated");
        return nullptr;
    }
    VOPack* pack = obj->GetComponent<VOPack>();
    if (!pack) {
        // The copy already exists at this point, so it is destroyed before returning; a template
        // without a VOPack leaves no stray object in the scene.
        platform::Log::Error(std::string("DataPack: the ") + which + " voice-over pack " + obj->name() +
                             " has no VOPack on its root");
        platform::Destroy(obj);
        return nullptr;
    }
    platform::DontDestroyOnLoad(obj);
    return pack;
}

// Destroys the pack's whole object, not just the component. Without the flag the object is left
// alone and only the reference is dropped. Both are cleared at the end, so a second call does
// nothing.
void DestroyInstance(platform::Ref<VOPack>& pack, bool& available) {
    if (available)
        if (VOPack* p = pack.get()) platform::Destroy(&p->gameObject());
    available = false;
    pack.reset();
}

}  // namespace

void DataPack::Describe(platform::TypeInfo<DataPack>& t) {
    t.Field("desc", &DataPack::desc)
        .Field("ui", &DataPack::ui)
        .Field("titleVOPack", &DataPack::titleVOPack)
        .Field("descVOPack", &DataPack::descVOPack)
        .Field("audioSet", &DataPack::audioSet)
        .Field("tPackObj", &DataPack::tPackObj)
        .Field("dPackObj", &DataPack::dPackObj)
        .Field("tPackAvailable", &DataPack::tPackAvailable)
        .Field("dPackAvailable", &DataPack::dPackAvailable)
        .Field("audioSetMap", &DataPack::audioSetMap)
        .Method("Initialize", &DataPack::InitializeFromScene)
        .Method("InstancingPack", &DataPack::InstancingPack)
        .Method("SetPackMode", &DataPack::SetPackMode)
        .Method("Dispose", &DataPack::Dispose);
}

bool DataPack::Initialize() {
    platform::Log::Info("Initializing DataPack: " + gameObject().name());
    // Filled locally and moved into audioSetMap only once every set has been accepted, so a
    // duplicate mode leaves the previous map and instances untouched.
    std::map<AudioSetMode, AudioSet> map;
    for (const AudioSet& set : audioSet) {
        if (!map.emplace(set.audioSetId, set).second) {
            platform::Log::Error("DataPack " + gameObject().name() + ": two audio sets for the mode " +
                                 std::string(ToString(set.audioSetId)) + "; a pack carries at most one per mode");
            return false;
        }
    }
    audioSetMap = std::move(map);
    InstancingPack();
    return true;
}

void DataPack::InstancingPack() {
    if (auto mode = CurrentMode()) {
        if (auto it = audioSetMap.find(*mode); it != audioSetMap.end()) {
            // A template missing from the set leaves the one already chosen in place.
            if (it->second.titleVOPack) titleVOPack = it->second.titleVOPack;
            if (it->second.descVOPack) descVOPack = it->second.descVOPack;
        }
    }
    // Skipping a pack that exists makes repeated calls harmless. After a failed attempt the
    // reference stays empty, so the next call tries again.
    if (!tPackObj && titleVOPack) {
        if (VOPack* made = MakeInstance(titleVOPack, "title")) {
            tPackObj = made;
            tPackAvailable = true;
        }
    }
    if (!dPackObj && descVOPack) {
        if (VOPack* made = MakeInstance(descVOPack, "description")) {
            dPackObj = made;
            dPackAvailable = true;
        }
    }
    platform::Log::Info(std::string("tPackObj is null: ") + TrueFalse(!tPackObj) + ", titleVOPack is null: " +
                        TrueFalse(!titleVOPack) + " " + "dPackObj is null: " + TrueFalse(!dPackObj) +
                        ", descVOPack is null: " + TrueFalse(!descVOPack) + " " + "tPackObj isAvailable: " +
                        TrueFalse(tPackAvailable) + ", dPackObj isAvailable: " + TrueFalse(dPackAvailable) + " ");
}

void DataPack::SetPackMode() {
    auto mode = CurrentMode();
    if (!mode || !audioSetMap.count(*mode)) return;
    // The old instances must go first, because InstancingPack skips packs that still exist.
    // Passing true keeps this component's own object, which the next line still needs.
    Dispose(true);
    InstancingPack();
}

void DataPack::Dispose(bool keepObject) {
    DestroyInstance(tPackObj, tPackAvailable);
    DestroyInstance(dPackObj, dPackAvailable);
    if (!keepObject) platform::Destroy(&gameObject());
}

// Counts the map rather than audioSet, so sets added to the list count only after Initialize has
// indexed them.
int DataPack::GetVOPackCount() const { return static_cast<int>(audioSetMap.size()); }
