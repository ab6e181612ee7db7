/*
 * Decides which buttons the library menu shows and numbers them by their place among the shown
 * ones. Awake settles on one instance that outlives its scene and reads the card set from the
 * preferences; Start then builds the first list. A newly recognised card type or a menu handed
 * over by a later scene rebuilds that list. IndexOf searches the same list, so an index holds only
 * until the next rebuild.
 */
#include "library/LibraryContentManager.h"

#include "content/LocalDataManager.h"
#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

using platform::Log;
using platform::Prefs;
namespace keys = TesselKit::PrefKeys;

void LibraryContentManager::Describe(platform::TypeInfo<LibraryContentManager>& t) {
    t.Field("libMenuRoot", &LibraryContentManager::libMenuRoot)
        .Field("currentContentType", &LibraryContentManager::currentContentType)
        .Field("activeDinos", &LibraryContentManager::activeDinos)
        .Field("isEdu", &LibraryContentManager::isEdu)
        .Method("GenerateLibraryButton", &LibraryContentManager::GenerateLibraryButton);
}

std::string LibraryContentManager::ToString(CARD_TYPE type) {
    return type == CARD_TYPE::EDU ? "EDU" : "SERIES_VIVO_PLUS";
}

LibraryContentManager* LibraryContentManager::Get() {
    if (Instance) return Instance.get();
    platform::SceneObject* obj = platform::SceneObject::Create("LibraryContentManager");
    // Awake of the new component sets Instance, which the next line returns.
    obj->AddComponent<LibraryContentManager>();
    return Instance.get();
}

void LibraryContentManager::Awake() {
    if (Instance && Instance.get() != this) {
        // The kept instance takes over this scene's menu: its own menu went with its scene, and
        // without a live menu every library choice of this scene would give index -1.
        duplicate_ = true;
        LibraryContentManager* kept = Instance.get();
        if (libMenuRoot) {
            kept->libMenuRoot = libMenuRoot;
            kept->GenerateLibraryButton(kept->isEdu || kept->currentContentType == CARD_TYPE::EDU);
        }
        platform::Destroy(&gameObject());
        return;
    }
    Instance = this;
    platform::DontDestroyOnLoad(&gameObject());
    // The presence of the key is what counts, not its text, which is why going back to the
    // standard set deletes it.
    currentContentType = Prefs::HasKey(keys::kCardType) ? CARD_TYPE::EDU : CARD_TYPE::SERIES_VIVO_PLUS;
    Log::Info("currentContentType: " + ToString(currentContentType));
}

void LibraryContentManager::Start() {
    if (duplicate_) return;
    isEdu = LocalDataManager::IsCurrentLanguageJapan() || Prefs::HasKey(keys::kCardType);
    GenerateLibraryButton(isEdu);
}

void LibraryContentManager::OnDestroy() {
    // A duplicate being destroyed must leave the kept instance registered.
    if (Instance.get() == this) Instance = nullptr;
}

void LibraryContentManager::GenerateLibraryButton(bool edu) {
    // Emptied before the menu is checked, so without a menu IndexOf gives -1 instead of an old
    // position.
    activeDinos.clear();
    platform::SceneObject* root = libMenuRoot.get();
    if (!root) return;
    for (const auto& child : root->children()) {
        // Switched on first, so that an "edu" button hidden by an earlier pass comes back. With
        // children A, B (edu) and C, C has index 1 while B is hidden and 2 once it is shown.
        child->SetActive(true);
        if (child->CompareTag("edu") && !edu)
            child->SetActive(false);
        else
            activeDinos.emplace_back(&child->transform());
    }
}

void LibraryContentManager::CheckCardType(CARD_TYPE cardType) {
    if (cardType == currentContentType) return;
    if (cardType == CARD_TYPE::EDU) {
        currentContentType = CARD_TYPE::EDU;
        Prefs::SetString(keys::kCardType, "edu");
        Log::Info("Set PlayerPref");
    } else {
        Prefs::DeleteKey(keys::kCardType);
        Log::Info("Delete PlayerPref");
    }
    GenerateLibraryButton(cardType == CARD_TYPE::EDU);
}

int LibraryContentManager::IndexOf(const platform::Transform* button) const {
    if (!button) return -1;
    for (std::size_t i = 0; i < activeDinos.size(); ++i)
        if (activeDinos[i].get() == button) return static_cast<int>(i);
    return -1;
}
