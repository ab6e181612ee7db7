#pragma once
// One operation per reported event: selections, screens and menu choices, sent to the analytics
// service once FirebaseManager::instance is initialised (dropped before, not queued). A failure of
// the service is caught and written as the warning "exception analytic: " + the failure.
//
//   FirebaseManager::CurrentAnalytics().SelectMenuCapture();
#include <string>

namespace TesselKit::Analytics {

class FirebaseAnalyticModule {
public:
    // A select-item event whose one parameter is named `eventname` with the value `parametername`.
    void AnalyticSelectObject(const std::string& eventname, const std::string& parametername);
    // The current screen: named after the screen-view event, of class `currentscreen`.
    void SelectedScreen(const std::string& currentscreen, const std::string& classname);
    // The current screen: named after the view-item event, of class `menu` (normalised).
    void SelectMenu(const std::string& menu);

    // Selections; `keymodel` is the dinosaur's name or key.
    void AnalyticsSelectObjectARCardMode(const std::string& keymodel);
    void AnalyticsSelectObjectARCardModeAction(const std::string& keymodel);
    void AnalyticsSelectedObjectARCardModeFunFacts(const std::string& keymodel);
    void AnalyticsSelectedObjectARCardModeSkeleton(const std::string& keymodel);
    void AnalyticsSelectObjectARCardDrive(const std::string& keymodel);
    void AnalyticsSelectObjectLibraryMode(const std::string& keymodel);

    // Screens.
    void SelectedScreenARCardMode();
    void SelectedScreenVRMode();
    void SelectedScreenVR1();
    void SelectedScreenVR2();
    void SelectedScreenVR3();
    void SelectedScreenVR4();
    void SelectedScreenVR5();
    void SelectedScreenLibraryMode();
    void SelectedScreenPhotoBoothMode();
    void SelectedScreenHoloMode();

    // Menus.
    void SelectMenuPrivacyPolicy();
    void SelectMenuRecord();
    void SelectMenuCapture();
    void SelectMenuGetTheCard();
    void SelectMenuARVRMode();
    void SelectMenuGetSupport();
    void SelectMenuRotate();

    // The screen report of a scene, by its name; other names log
    // "FirebaseSelectedScreenAnalytic scene not found: " + the name.
    void FirebaseSelectedScreenAnalytic(const std::string& sceneName);

    // Lower-cased (ASCII letters), every blank replaced by "_": "Get Support" -> "get_support".
    static std::string Normalise(const std::string& text);
};

}  // namespace TesselKit::Analytics
