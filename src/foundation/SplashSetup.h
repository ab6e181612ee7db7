#pragma once
// Writes a version string into a set of labels when it first runs.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Text;
}

class SplashSetup : public platform::Component {
public:
    enum class Device { android = 0, ios = 1 };
    static void Describe(platform::TypeInfo<SplashSetup>& t);

    std::string version;
    std::vector<platform::Ref<platform::Text>> versionInfos;
    Device device = Device::android;  // read by nothing

    void Start() override;
};
