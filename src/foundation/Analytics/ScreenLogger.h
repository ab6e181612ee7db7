#pragma once
// Reports its scene's screen name to the GoogleAnalytics facade when it first runs.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::Analytics {

// The analytics scene types, indexes into SceneIdentifier::scenes.
enum class SceneType : std::int32_t { AR = 0, VR = 1, LIBRARY = 2, HOLO = 3 };

class ScreenLogger : public platform::Component {
public:
    static void Describe(platform::TypeInfo<ScreenLogger>& t);

    SceneType type = SceneType::AR;

    void Start() override;
};

}  // namespace TesselKit::Analytics
