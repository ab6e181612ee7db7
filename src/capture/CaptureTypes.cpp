/*
 * Enters the capture subsystem's types in the type registry, each under a plain string without its
 * namespace. Types from TesselKit, its nested namespaces and the global namespace therefore share
 * one flat set of names here, so a new entry needs a name that is not yet in the list. The strings
 * are written by hand: renaming a class does not change the name it is registered under.
 */
#include "capture/CaptureTypes.h"

#include "capture/CancelCaptureButton.h"
#include "capture/CaptureButton.h"
#include "capture/CaptureController.h"
#include "capture/CaptureIndicator.h"
#include "capture/NativeGalleryPermission.h"
#include "capture/OpenCamera.h"
#include "capture/RecordVideoButton.h"
#include "capture/SetActiveCamera.h"
#include "capture/TakePictureButton.h"
#include "capture/VideoRecorder.h"
#include "capture/btn_share.h"
#include "capture/dinPhotoInstruction.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

namespace kestrel {

void RegisterCaptureTypes(platform::TypeRegistry& types) {
    types.Register<TesselKit::Capture::CancelCaptureButton>("CancelCaptureButton");
    types.Register<TesselKit::Capture::CaptureButton>("CaptureButton");
    types.Register<TesselKit::Capture::CaptureController>("CaptureController");
    types.Register<TesselKit::Capture::CaptureIndicator>("CaptureIndicator");
    types.Register<TesselKit::Gallery::NativeGalleryPermission>("NativeGalleryPermission");
    types.Register<TesselKit::OpenCamera>("OpenCamera");
    types.Register<TesselKit::RecordVideoButton>("RecordVideoButton");
    types.Register<TesselKit::Capture::SetActiveCamera>("SetActiveCamera");
    types.Register<TesselKit::TakePictureButton>("TakePictureButton");
    types.Register<TesselKit::VideoRecorder>("VideoRecorder");
    types.Register<btn_share>("btn_share");
    types.Register<dinPhotoInstruction>("dinPhotoInstruction");
}

}  // namespace kestrel
