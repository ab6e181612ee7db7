#pragma once
// Feeds a recorder with pictures at the end of every frame it wants (its frame rate): the
// cameras given, drawn together into a picture of the recording's size (without the interface
// canvases), or, with no cameras, the screen as drawn. Without a renderer the picture is black.
#include <memory>
#include <vector>

#include "platform/core/Ref.h"

namespace platform {

class Camera;
class Mp4Recorder;
class RecordingClock;

class CameraInput {
public:
    // Needs a current engine; the input runs on it until disposed.
    CameraInput(std::shared_ptr<Mp4Recorder> recorder, std::shared_ptr<RecordingClock> clock,
                std::vector<Camera*> cameras);
    ~CameraInput();
    CameraInput(const CameraInput&) = delete;
    CameraInput& operator=(const CameraInput&) = delete;

    // Stops feeding the recorder (idempotent).
    void Dispose();
    // Takes this frame's picture if the recorder wants one; the end-of-frame hook calls it.
    void OnEndOfFrame();
    long framesRecorded() const { return frames_; }

private:
    std::shared_ptr<Mp4Recorder> recorder_;
    std::shared_ptr<RecordingClock> clock_;
    std::vector<Ref<Camera>> cameras_;
    std::vector<unsigned char> pixels_;
    int hook_ = 0;
    long frames_ = 0;
};

}  // namespace platform
