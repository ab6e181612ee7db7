/*
 * Lists the children of dinoRoot by name and moves the active state from one to another. Start
 * settles the mode, fills dinoMap and activates the stored dinosaur; Step looks that name up
 * again, moves by one and stores the new name.
 */
#include "holo/dinoHolo.h"

#include "content/LocalDataManager.h"
#include "foundation/PrefKeys.h"
#include "library/LibraryContentManager.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"

using platform::Prefs;
namespace keys = TesselKit::PrefKeys;

void dinoHolo::Describe(platform::TypeInfo<dinoHolo>& t) {
    t.Field("dinoRoot", &dinoHolo::dinoRoot)
        .Field("dinos", &dinoHolo::dinos)
        .Field("eduMode", &dinoHolo::eduMode)
        .Method("NextDino", &dinoHolo::NextDino)
        .Method("PrevDino", &dinoHolo::PrevDino);
}

int dinoHolo::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < dinoMap.size(); ++i)
        if (dinoMap[i].first == name) return static_cast<int>(i);
    return -1;
}

void dinoHolo::Start() {
    // Without the library's manager (a scene started on its own) the stored card set decides.
    LibraryContentManager* library = LibraryContentManager::Instance.get();
    // The stored key counts only when there is no manager, and then by its presence, not its
    // value.
    eduMode = LocalDataManager::isEduMode() || (library ? library->isEdu : Prefs::HasKey(keys::kCardType));
    dinoMap.clear();
    if (platform::SceneObject* root = dinoRoot.get()) {
        for (const auto& child : root->children()) {
            TesselKit::Assets::DinoEntry entry(child.get());
            if (entry.isEdu && !eduMode) continue;
            // Names are the lookup key, so of several children with one name only the first is
            // kept.
            if (IndexOf(child->name()) < 0) dinoMap.emplace_back(child->name(), entry);
        }
    }
    if (dinoMap.empty()) return;
    int shown = IndexOf(Prefs::GetString(keys::kCDino));
    if (shown < 0) {
        // The stored name can be missing here, as for an isEdu entry outside eduMode. The fallback
        // is stored too, because Step does nothing for a name it cannot find.
        shown = 0;
        Prefs::SetString(keys::kCDino, dinoMap[0].first);
    }
    dinoMap[static_cast<std::size_t>(shown)].second.SetActive(true);
}

void dinoHolo::Step(int direction) {
    const int current = IndexOf(Prefs::GetString(keys::kCDino));
    if (current < 0) return;
    const int count = static_cast<int>(dinoMap.size());
    // The remainder of a negative number is negative in C++, hence the added count: from 0 back by
    // one in five, -1 % 5 = -1, and (-1 + 5) % 5 = 4.
    const int next = ((current + direction) % count + count) % count;
    // Hidden before the next is shown, so a list of one, where both are the same entry, ends up
    // visible.
    dinoMap[static_cast<std::size_t>(current)].second.SetActive(false);
    dinoMap[static_cast<std::size_t>(next)].second.SetActive(true);
    Prefs::SetString(keys::kCDino, dinoMap[static_cast<std::size_t>(next)].first);
}
