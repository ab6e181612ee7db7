#pragma once
// Debugging aid bound to a scene button: deletes every key of the preference store. The last one
// created is the class's static Instance.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace General::Tools::Data {

class PlayerPrefModule : public platform::Component {
public:
    static void Describe(platform::TypeInfo<PlayerPrefModule>& t);
    static PlayerPrefModule* Instance() { return instance.get(); }

    void Awake() override;
    void DeleteAllPlayPref();

private:
    static inline platform::Ref<PlayerPrefModule> instance;
};

}  // namespace General::Tools::Data
