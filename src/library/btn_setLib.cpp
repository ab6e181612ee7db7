/*
 * Stores the pressed button's object name as the current dinosaur, so the object must be named
 * like its model.
 */
#include "library/btn_setLib.h"

#include "foundation/PrefKeys.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"

void btn_setLib::Describe(platform::TypeInfo<btn_setLib>& t) { t.Method("onClick", &btn_setLib::onClick); }

void btn_setLib::onClick() { platform::Prefs::SetString(TesselKit::PrefKeys::kCDino, gameObject().name()); }
