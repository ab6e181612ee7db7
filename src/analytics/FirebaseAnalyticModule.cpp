/*
 * Turns selections, screen changes and menu choices into analytics calls, each followed by an info
 * log line. The many named methods only supply fixed strings to three general ones, for objects,
 * screens and menus, and those three send through Report. Report drops an event unless the shared
 * FirebaseManager exists and is initialised, and keeps service exceptions from reaching the
 * caller. Scene names enter through a lookup table that picks the matching screen method.
 */
#include "analytics/FirebaseAnalyticModule.h"

#include <exception>
#include <map>

#include "analytics/FirebaseManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/log/Log.h"

namespace TesselKit::Analytics {
namespace {

using platform::Analytics;

// Runs a report once the services are ready; any failure of the service is caught.
template <class Send>
void Report(Send send) {
    // The manager is looked up afresh for each report, so events start to flow once it is
    // initialised. Earlier ones are dropped without a log line; nothing is queued for later.
    const FirebaseManager* manager = FirebaseManager::instance.get();
    if (!manager || !manager->FirebaseInitialized()) return;
    try {
        send();
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("exception analytic: ") + e.what());
    } catch (...) {
        // Catches thrown values not derived from std::exception, which carry no message to log.
        platform::Log::Warning("exception analytic: unknown failure");
    }
}

}  // namespace

// Works on a copy, byte by byte: "Get The Card" becomes "get_the_card". Only ASCII capitals and
// spaces change, so the length stays the same and UTF-8 sequences pass through intact.
std::string FirebaseAnalyticModule::Normalise(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        else if (c == ' ') c = '_';
    }
    return out;
}

// The service gets the normalised names while the log shows them as passed in. The log line comes
// after the send, so it is missing when the send throws.
void FirebaseAnalyticModule::AnalyticSelectObject(const std::string& eventname, const std::string& parametername) {
    Report([&] {
        Analytics::LogEvent(Analytics::kEventSelectItem, Normalise(eventname), Normalise(parametername));
        platform::Log::Info("AnalyticSelectObject - " + eventname + ", " + parametername);
    });
}

// The second argument is unnamed and unused, so the scene strings that callers pass have no effect
// on the report.
void FirebaseAnalyticModule::SelectedScreen(const std::string& currentscreen, const std::string&) {
    Report([&] {
        Analytics::SetCurrentScreen(Analytics::kEventScreenView, currentscreen);
        platform::Log::Info("SelectedScreen - " + Normalise(currentscreen));
    });
}

// Normalises once and uses the result for both the service and the log. The menu name goes out
// through SetCurrentScreen with the view item event, not through LogEvent.
void FirebaseAnalyticModule::SelectMenu(const std::string& menu) {
    Report([&] {
        const std::string m = Normalise(menu);
        Analytics::SetCurrentScreen(Analytics::kEventViewItem, m);
        platform::Log::Info("SelectMenu - " + m);
    });
}

// This and the next five methods differ only in the event name. A keymodel of "T Rex" is sent here
// as "armode_card" with "t_rex".
void FirebaseAnalyticModule::AnalyticsSelectObjectARCardMode(const std::string& keymodel) {
    AnalyticSelectObject("armode_card", keymodel);
}
void FirebaseAnalyticModule::AnalyticsSelectObjectARCardModeAction(const std::string& keymodel) {
    AnalyticSelectObject("armode_card_action", keymodel);
}
void FirebaseAnalyticModule::AnalyticsSelectedObjectARCardModeFunFacts(const std::string& keymodel) {
    AnalyticSelectObject("armode_card_funfacts", keymodel);
}
void FirebaseAnalyticModule::AnalyticsSelectedObjectARCardModeSkeleton(const std::string& keymodel) {
    AnalyticSelectObject("armode_card_skeleton", keymodel);
}
void FirebaseAnalyticModule::AnalyticsSelectObjectARCardDrive(const std::string& keymodel) {
    AnalyticSelectObject("armode_card_drive", keymodel);
}
void FirebaseAnalyticModule::AnalyticsSelectObjectLibraryMode(const std::string& keymodel) {
    AnalyticSelectObject("library", keymodel);
}

void FirebaseAnalyticModule::SelectedScreenARCardMode() { SelectedScreen("cardsc", "ar_mode_scene"); }
void FirebaseAnalyticModule::SelectedScreenVRMode() { SelectedScreen("vrsc_menu", "vr_menu_scene"); }
void FirebaseAnalyticModule::SelectedScreenVR1() { SelectedScreen("vrsc_dimorphodon", "vr_scene_dimorphodon"); }
void FirebaseAnalyticModule::SelectedScreenVR2() { SelectedScreen("vrsc_brachiosaurus", "vr_scene_brachiosaurus"); }
void FirebaseAnalyticModule::SelectedScreenVR3() { SelectedScreen("vrsc_giganotosaurus", "vr_scene_giganotosaurus"); }
void FirebaseAnalyticModule::SelectedScreenVR4() { SelectedScreen("vrsc_triceratops", "vr_scene_triceratops"); }
void FirebaseAnalyticModule::SelectedScreenVR5() { SelectedScreen("vrsc_trex", "vr_scene_trex"); }
void FirebaseAnalyticModule::SelectedScreenLibraryMode() { SelectedScreen("librarysc", "library_scene"); }
void FirebaseAnalyticModule::SelectedScreenPhotoBoothMode() { SelectedScreen("photoboothsc", "photo_booth_scene"); }
void FirebaseAnalyticModule::SelectedScreenHoloMode() { SelectedScreen("holosc", "holo_scene"); }

// These names are already lower case with underscores, so Normalise leaves them as they are.
void FirebaseAnalyticModule::SelectMenuPrivacyPolicy() { SelectMenu("privacy_policy"); }
void FirebaseAnalyticModule::SelectMenuRecord() { SelectMenu("record"); }
void FirebaseAnalyticModule::SelectMenuCapture() { SelectMenu("capture"); }
void FirebaseAnalyticModule::SelectMenuGetTheCard() { SelectMenu("get_the_card"); }
void FirebaseAnalyticModule::SelectMenuARVRMode() { SelectMenu("arvr_mode"); }
void FirebaseAnalyticModule::SelectMenuGetSupport() { SelectMenu("get_support"); }
void FirebaseAnalyticModule::SelectMenuRotate() { SelectMenu("rotate_90"); }

// Matching is exact and case-sensitive: "dino_vr1" leads to SelectedScreenVR1 and reports
// "vrsc_dimorphodon", while "Dino_vr1" is not found. A renamed scene needs its key changed here
// too.
void FirebaseAnalyticModule::FirebaseSelectedScreenAnalytic(const std::string& sceneName) {
    using Screen = void (FirebaseAnalyticModule::*)();
    // Built on the first call and shared by all instances; the entries are member pointers, so
    // they are called on this object.
    static const std::map<std::string, Screen> kScreens = {
        {"dino_ARVR_EasyAR", &FirebaseAnalyticModule::SelectedScreenARCardMode},
        {"dino_vr_menu", &FirebaseAnalyticModule::SelectedScreenVRMode},
        {"dino_vr1", &FirebaseAnalyticModule::SelectedScreenVR1},
        {"dino_vr2", &FirebaseAnalyticModule::SelectedScreenVR2},
        {"dino_vr3", &FirebaseAnalyticModule::SelectedScreenVR3},
        {"dino_vr4", &FirebaseAnalyticModule::SelectedScreenVR4},
        {"dino_vr5", &FirebaseAnalyticModule::SelectedScreenVR5},
        {"dino_libs", &FirebaseAnalyticModule::SelectedScreenLibraryMode},
        {"dino_photo", &FirebaseAnalyticModule::SelectedScreenPhotoBoothMode},
        {"dino_holo", &FirebaseAnalyticModule::SelectedScreenHoloMode},
    };
    const auto it = kScreens.find(sceneName);
    // An unlisted scene is only logged, and that happens even before the analytics services are
    // ready, because Report is not involved.
    if (it == kScreens.end()) {
        platform::Log::Info("FirebaseSelectedScreenAnalytic scene not found: " + sceneName);
        return;
    }
    (this->*(it->second))();
}

}  // namespace TesselKit::Analytics
