#include "foundation/TesselStudio/AppsVersion.h"

#include "platform/device/Application.h"
#include "platform/ui/Text.h"

namespace TesselStudio::Tools {

void AppsVersion::Describe(platform::TypeInfo<AppsVersion>& t) {
    t.Field("_VersionText", &AppsVersion::_VersionText).Field("_UIText", &AppsVersion::_UIText);
}

// The version of the build it runs in, as the build would have stamped it.
AppsVersion::AppsVersion() : _VersionText(platform::Application::version()) {}

void AppsVersion::Start() {
    for (auto& label : _UIText)
        if (platform::Text* text = label.get()) {
            text->text = _VersionText;
            text->SetAllDirty();
        }
}

}  // namespace TesselStudio::Tools
