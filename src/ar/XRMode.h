#pragma once
// The view asked of mainXRSettings::SwitchXRSettings.
enum class XRMode { AR = 0, ARVR = 1, VR = 2, NONE = 3 };
