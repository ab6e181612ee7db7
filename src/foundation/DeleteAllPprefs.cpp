/*
 * Clears the whole preference store on Start, then logs a warning.
 */
#include "foundation/DeleteAllPprefs.h"

#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"

void DeleteAllPprefs::Start() {
    platform::Prefs::DeleteAll();
    platform::Log::Warning("deleted");
}
