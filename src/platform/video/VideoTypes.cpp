/*
 * Registers the video player component in the type registry under the name "VideoPlayer".
 */
#include "platform/video/VideoTypes.h"

#include "platform/core/Reflection.h"
#include "platform/video/VideoPlayer.h"

namespace platform {

void RegisterVideoTypes(TypeRegistry& types) {
    types.Register<VideoPlayer>("VideoPlayer");
}

}  // namespace platform
