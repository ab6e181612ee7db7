#pragma once
// The loading screen's controller: a status line and a percentage that climbs smoothly, the
// language and voice-over defaults, the built-in language list, the current language's pack
// (through the local data manager) and, at 100 %, the splash object that leads on to the AR
// scene. It never waits for the network: one second after it has set itself up it takes the
// offline road. It survives scene loads, so a change of language reloads through CheckResource.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

class ResourceLoader : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ResourceLoader>& t);

    // --- class-wide ---
    // The last ResourceLoader that started.
    static inline platform::Ref<ResourceLoader> instance;
    // The built-in language list, set by the offline road (parallel arrays).
    static inline std::vector<std::string> country;
    static inline std::vector<std::string> sk_country;
    static inline std::vector<std::string> last_update;
    static inline std::string thumb_url;
    // Empties the class-wide state (tests).
    static void ResetClassState();

    // Percentage points per second the shown percentage climbs by, drawn anew each frame.
    static constexpr float kMinSpeed = 5.f;
    static constexpr float kMaxSpeed = 20.f;

    platform::Ref<platform::Text> tDLStat;  // the status line
    platform::Ref<platform::Text> tPerc;    // the percentage
    platform::Ref<platform::SceneObject> GOSplash;  // shown when loading is complete
    // The data-pack key pattern; "*" stands for the language code.
    std::string AssetName;
    float loadProgress = 0;  // percent shown
    float nextProgress = 0;  // percent the shown value climbs to
    // Set once the splash is shown or the next scene asked for; the percentage then rests.
    bool isPlaying = false;

    void Start() override;
    void Update() override;

    // Shows `msg` in the status line (skipped when the label is gone) and sets the target.
    void AddProgress(float progress, const std::string& msg);
    // Loads the AR card scene, replacing the open scenes.
    void GoToNextScene();
    // Reloads the content for the language in the "lang" preference (the argument is not used);
    // ends once the manager has a pack again (or the reload gave up without one).
    platform::Routine CheckResource(std::string lang);
    // Starts the offline road.
    void RTO();
    // Reads the built-in language list and has the local data manager load the pack.
    platform::Routine OnTimeOut();
    // The end of loading: target 100, "online" deleted.
    void SetOffline();
    platform::Routine crDir();
    platform::Routine SetupDataDir();

    // The percentage as the label shows it: clamped to 0..100, one decimal, "%".
    static std::string FormatPercent(float progress);

private:
    bool offlineRunning_ = false;
};
