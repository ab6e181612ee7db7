#include "foundation/Tools/PlayerPrefModule.h"

#include "platform/prefs/Prefs.h"

namespace TesselClasses::Tools {

void PlayerPrefModule::Describe(platform::TypeInfo<PlayerPrefModule>& t) {
    t.Method("DeleteAllPlayerPref", &PlayerPrefModule::DeleteAllPlayerPref);
}

void PlayerPrefModule::DeleteAllPlayerPref() { platform::Prefs::DeleteAll(); }

}  // namespace TesselClasses::Tools

// Two classes of this name exist; each is known by its full name.
