#pragma once
// The framework's small enumerations, with the numeric values stored data and scenes rely on.
#include <cstdint>

namespace TesselKit {

class Enum {
public:
    // Scene build indexes of the framework's own scenes.
    enum class Scene : std::int32_t { MAIN_MENU = 0, NOTIFICATION = 1, CAMERA = 2, NETWORK = 3, MULTIMEDIA = 4, CONTROL = 5 };
    enum class MessageType : std::int32_t { OK = 0, YES_NO = 1, YES_NO_CANCEL = 2 };
    enum class PhotoCapturingState : std::int32_t { IDLE = 0, PREPARING = 1, RECORDING = 2, FINISH = 3 };
    enum class VideoRecordingState : std::int32_t { IDLE = 0, PREPARING = 1, RECORDING = 2, FINISH = 3 };
    enum class Permission : std::int32_t { CAMERA = 0, MICROPHONE = 1, STORAGE = 2 };
    enum class AudioType : std::int32_t { SFX = 0, BGM = 1 };
    enum class LanguageContentMode : std::int32_t { THIRD_GRADE = 0, PRESCHOOL = 1 };
    enum class VideoType : std::int32_t { RESOURCE = 0, DOWNLOAD = 1, STREAM = 2 };
    enum class MovementType : std::int32_t { UP = 0, FORWARD = 1 };
};

}  // namespace TesselKit
