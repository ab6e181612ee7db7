#pragma once
// The analytics names of the app's screens, in the order of the scene types (AR, VR, library, holo).
#include <array>
#include <string>

namespace TesselKit::Analytics {

struct SceneIdentifier {
    static inline const std::string ar = "AR Mode";
    static inline const std::string vr = "VR Mode";
    static inline const std::string library = "Library Mode";
    static inline const std::string holo = "Holo Mode";
    static inline const std::array<std::string, 4> scenes = {ar, vr, library, holo};
};

}  // namespace TesselKit::Analytics
