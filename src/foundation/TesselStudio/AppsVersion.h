#pragma once
// Writes its version text (the app's version unless the scene sets one) into a set of labels when
// it first runs.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Text;
}

namespace TesselStudio::Tools {

class AppsVersion : public platform::Component {
public:
    static void Describe(platform::TypeInfo<AppsVersion>& t);

    AppsVersion();

    std::string _VersionText;
    std::vector<platform::Ref<platform::Text>> _UIText;

    void Start() override;
};

}  // namespace TesselStudio::Tools
