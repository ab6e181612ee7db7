/*
 * Copies the version string into each label that is present, skipping empty references, and marks
 * it dirty so the new text is shown.
 */
#include "foundation/SplashSetup.h"

#include "platform/ui/Text.h"

void SplashSetup::Describe(platform::TypeInfo<SplashSetup>& t) {
    t.Field("version", &SplashSetup::version).Field("versionInfos", &SplashSetup::versionInfos).Field("device", &SplashSetup::device);
}

void SplashSetup::Start() {
    for (auto& label : versionInfos)
        if (platform::Text* text = label.get()) {
            text->text = version;
            text->SetAllDirty();
        }
}
