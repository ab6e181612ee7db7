/*
 * Searches the model string for "iPad", case-sensitively, from within OnEnable.
 */
#include "ar/DisableMode.h"

#include "platform/core/SceneObject.h"
#include "platform/device/SystemInfo.h"

void DisableMode::OnEnable() {
    if (platform::SystemInfo::deviceModel().find("iPad") != std::string::npos) gameObject().SetActive(false);
}
