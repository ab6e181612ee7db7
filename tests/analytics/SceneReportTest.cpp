/*
 * Checks which screen reports reach the analytics service as scenes load in a test engine, and
 * whether the shipped scene files hold the components those reports depend on. The first two tests
 * build scenes from the JSON constants and step the frames themselves: one loads the manager's
 * scene first and the reporting scenes after it, the other puts both in a single load. The content
 * test reads the files on disk instead, counting a component type over whole object trees.
 */
#include <fstream>

#include "analytics/AnalyticsAppTest.h"
#include "platform/core/SceneManager.h"

using namespace platform;
using analytics_app_test::AppTest;
using analytics_app_test::FramesUntil;
using nlohmann::json;
using TesselKit::Analytics::FirebaseManager;

namespace {

const json kManagerScene = json::parse(R"({"objects": [
  {"name": "FirebaseManager", "components": [{"type": "FirebaseManager"}]}]})");
const json kDetectScene = json::parse(R"({"objects": [
  {"name": "Camera"}, {"name": "Analytics", "components": [{"type": "FirebaseDetectScene"}]}]})");

using SceneReportTest = AppTest;

TEST_F(SceneReportTest, TheManagerOfTheFirstSceneServesTheReportsOfLaterScenes) {
    engine.scenes().LoadFromJson("dino_splash", kManagerScene, LoadSceneMode::Single);
    ASSERT_TRUE(FramesUntil(engine, [] { return FirebaseManager::instance && FirebaseManager::instance->FirebaseInitialized(); }));
    FirebaseManager* manager = FirebaseManager::instance.get();
    log->Clear();

    // Pairs each scene with the screen class it must report; the empty class marks a scene that
    // has none, which must log the not-found text and send nothing.
    for (const auto& [scene, screen] : std::vector<std::pair<std::string, std::string>>{
             {"dino_ARVR_EasyAR", "cardsc"}, {"dino_loading_libs", ""}, {"dino_libs", "librarysc"}}) {
        SCOPED_TRACE(scene);
        // Emptied for each scene, so that the checks below see this load's reports and log lines
        // and not those of the scene before.
        service->screens.clear();
        log->Clear();
        engine.scenes().LoadFromJson(scene, kDetectScene, LoadSceneMode::Single);
        engine.Frame();
        EXPECT_EQ(FirebaseManager::instance.get(), manager) << "kept across the load";
        if (screen.empty()) {
            EXPECT_TRUE(service->screens.empty());
            EXPECT_TRUE(log->Contains("FirebaseSelectedScreenAnalytic scene not found: " + scene));
        } else {
            ASSERT_EQ(service->screens.size(), 1u);
            EXPECT_EQ(service->screens[0].name, "screen_view");
            EXPECT_EQ(service->screens[0].screenClass, screen);
            EXPECT_TRUE(log->Contains("SelectedScreen - " + screen));
        }
    }
}

TEST_F(SceneReportTest, ASceneThatStartsBeforeTheServicesAreReadyLosesItsScreenReport) {
    json both = kDetectScene;
    // The manager joins the same load as the detect component, so no earlier scene has given it
    // time to initialise.
    both["objects"].push_back(kManagerScene["objects"][0]);
    engine.scenes().LoadFromJson("dino_ARVR_EasyAR", both, LoadSceneMode::Single);
    ASSERT_TRUE(FramesUntil(engine, [] { return FirebaseManager::instance && FirebaseManager::instance->FirebaseInitialized(); }));
    // These frames come after the manager is ready, so a report that was merely delayed would have
    // time to show up.
    engine.RunFrames(30);
    EXPECT_TRUE(service->screens.empty());
    EXPECT_FALSE(log->Contains("SelectedScreen - cardsc"));
}

// The objects of a scene file and of all their children.
void Walk(const json& objects, const std::function<void(const json&)>& visit) {
    if (!objects.is_array()) return;
    for (const auto& o : objects) {
        visit(o);
        if (o.contains("children")) Walk(o["children"], visit);
    }
}

int CountComponents(const std::string& scene, const std::string& type) {
    std::ifstream in(std::string(KESTREL_SOURCE_CONTENT_DIR) + "/scenes/" + scene + ".json");
    // Exceptions are off, so an unreadable file gives a discarded value and the failure can name
    // the scene.
    const json j = json::parse(in, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << scene;
    int count = 0;
    Walk(j.value("objects", json::array()), [&](const json& o) {
        for (const auto& c : o.value("components", json::array()))
            if (c.value("type", "") == type) ++count;
    });
    return count;
}

TEST(ContentScenes, EachReportedSceneHasOneSceneReporterAndTheFirstSceneTheManager) {
    for (const char* scene : {"dino_ARVR_EasyAR", "dino_vr_menu", "dino_vr1", "dino_vr2", "dino_vr3", "dino_vr4",
                              "dino_vr5", "dino_libs", "dino_photo", "dino_holo"}) {
        EXPECT_EQ(CountComponents(scene, "FirebaseDetectScene"), 1) << scene;
        EXPECT_EQ(CountComponents(scene, "FirebaseManager"), 0) << scene << ": a second manager would start unready";
    }
    EXPECT_EQ(CountComponents("dino_splash", "FirebaseManager"), 1);
}

}  // namespace
