// The start scene's banner of a build that has no app scenes yet: says the engine runs.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

namespace kestrel {

class DemoBanner : public platform::Component {
public:
    // Start passes "Tick" to InvokeRepeating as a string, so the name registered here and the one
    // used there must stay the same.
    static void Describe(platform::TypeInfo<DemoBanner>& t) {
        t.Field("message", &DemoBanner::message).Field("interval", &DemoBanner::interval).Method("Tick", &DemoBanner::Tick);
    }
    std::string message = "Kestrel started";
    float interval = 1;

    void Start() override {
        platform::Log::Info(message + " in scene \"" + gameObject().scene()->name() + "\"");
        // The interval is also the first delay: with 1, ticks come at about 1 s, 2 s and 3 s, none
        // at once.
        InvokeRepeating("Tick", interval, interval);
    }
    void Tick() {
        // The cast drops the fraction, so 2.9 s is logged as 2 s.
        platform::Log::Info("frame " + std::to_string(platform::Time::frameCount()) + ", time " +
                            std::to_string(static_cast<int>(platform::Time::time())) + " s");
    }
};

}  // namespace kestrel

KESTREL_COMPONENT_NAMED(kestrel::DemoBanner, "DemoBanner");
