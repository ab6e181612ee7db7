#pragma once
// Ends a running recording (bound to a button); does nothing otherwise.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::Capture {

class CancelCaptureButton : public platform::Component {
public:
    static void Describe(platform::TypeInfo<CancelCaptureButton>& t);
    void OnCancelled();
};

}  // namespace TesselKit::Capture
