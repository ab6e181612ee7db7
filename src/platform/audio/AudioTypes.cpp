/*
 * Enters the listener and source components into the given type registry under their scene-file
 * names.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflection.h"

namespace platform {

void RegisterAudioTypes(TypeRegistry& types) {
    types.Register<AudioListener>("AudioListener");
    types.Register<AudioSource>("AudioSource");
}

}  // namespace platform
