#include "foundation/Data/PlayerPrefModule.h"

#include "platform/prefs/Prefs.h"

namespace General::Tools::Data {

void PlayerPrefModule::Describe(platform::TypeInfo<PlayerPrefModule>& t) {
    t.Method("DeleteAllPlayPref", &PlayerPrefModule::DeleteAllPlayPref);
}

void PlayerPrefModule::Awake() { instance = this; }

void PlayerPrefModule::DeleteAllPlayPref() { platform::Prefs::DeleteAll(); }

}  // namespace General::Tools::Data

// Two classes of this name exist; each is known by its full name.
