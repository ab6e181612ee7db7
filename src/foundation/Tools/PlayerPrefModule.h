#pragma once
// Debugging aid bound to a scene button: deletes every key of the preference store.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselClasses::Tools {

class PlayerPrefModule : public platform::Component {
public:
    static void Describe(platform::TypeInfo<PlayerPrefModule>& t);
    void DeleteAllPlayerPref();
};

}  // namespace TesselClasses::Tools
