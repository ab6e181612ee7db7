#pragma once
// The ears of the scene (usually on the main camera), and the master volume and pause of all
// sound. The mixer runs with or without one; a listener is where recorders tap what is heard.
#include <vector>

#include "platform/audio/AudioTap.h"
#include "platform/core/Component.h"

namespace platform {

template <class T> class TypeInfo;

class AudioListener : public Component {
public:
    static void Describe(TypeInfo<AudioListener>& t);
    ~AudioListener() override;

    // Master volume (0..1) applied to every source that does not ignore it.
    static float volume();
    static void SetVolume(float volume);
    // While paused, sources hold where they are (unless they ignore the pause) and the
    // mixer outputs silence.
    static bool pause();
    static void SetPause(bool paused);

    // Receives every frame's mixed output until removed or until this listener is destroyed.
    int AddTap(AudioTap tap);
    void RemoveTap(int id);

private:
    std::vector<int> taps_;
};

}  // namespace platform
