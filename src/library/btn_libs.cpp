/*
 * Slides the library menu in and out and opens the library scene on a chosen dinosaur. The flag
 * mncul records whether the menu is in; geser flips it, geserKah only closes, and both drive the
 * two animators through Slide. A dinosaur button leaves its choice in the preferences before the
 * scene is loaded, which is how the choice reaches the next scene.
 */
#include "library/btn_libs.h"

#include "analytics/FirebaseAnalyticModule.h"
#include "analytics/FirebaseManager.h"
#include "foundation/PrefKeys.h"
#include "foundation/SceneLoader.h"
#include "library/LibraryContentManager.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"

using platform::Prefs;
namespace keys = TesselKit::PrefKeys;

namespace {
const std::string kLoadingLibs = "dino_loading_libs";
}

void btn_libs::Describe(platform::TypeInfo<btn_libs>& t) {
    t.Field("mncul", &btn_libs::mncul)
        .Field("anim", &btn_libs::anim)
        .Field("animMenuLib", &btn_libs::animMenuLib)
        .Method("bLibs", &btn_libs::bLibs)
        .Method("bLibsIndex", &btn_libs::bLibsIndex)
        .Method("geser", &btn_libs::geser)
        .Method("geserKah", &btn_libs::geserKah);
}

// Replaces whatever was set in anim with the animator on this object; animMenuLib keeps its own
// value.
void btn_libs::Start() { anim = GetComponent<platform::Animator>(); }

void btn_libs::Slide(bool in) {
    // The opposite trigger may still be pending (a controller already in that state leaves it
    // set); left alone it would slide the menu straight back.
    if (platform::Animator* a = anim.get()) {
        a->ResetTrigger(in ? "out" : "in");
        a->SetTrigger(in ? "in" : "out");
    }
    if (platform::Animator* a = animMenuLib.get()) {
        a->ResetTrigger(in ? "putout" : "putin");
        a->SetTrigger(in ? "putin" : "putout");
    }
}

void btn_libs::geser() {
    // Slide takes the state being moved to, so with mncul false it gets true and the menu slides
    // in.
    Slide(!mncul);
    mncul = !mncul;
}

void btn_libs::geserKah() {
    // Without this check a menu that is already out would get its "out" and "putout" triggers
    // again.
    if (!mncul) return;
    Slide(false);
    mncul = false;
}

void btn_libs::bLibs(platform::SceneObject* go) {
    if (!go) return;
    LibraryContentManager* library = LibraryContentManager::Instance.get();
    // Gives -1 when there is no content manager. The name stored next to it still identifies the
    // dinosaur: slider looks it up and corrects the index.
    const int index = library ? library->IndexOf(&go->transform()) : -1;
    Prefs::SetString(keys::kCDino, go->name());
    Prefs::SetInt(keys::kCv, index);
    TesselKit::Analytics::FirebaseManager::CurrentAnalytics().AnalyticsSelectObjectLibraryMode(go->name());
    SceneLoader::LoadScene(kLoadingLibs);
}

void btn_libs::bLibsIndex(int num) {
    Prefs::SetInt(keys::kCv, num);
    SceneLoader::LoadScene(kLoadingLibs);
}
