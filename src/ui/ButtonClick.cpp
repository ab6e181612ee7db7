/*
 * Writes an info line with the object's name on each OnClick call.
 */
#include "ui/ButtonClick.h"

#include "platform/log/Log.h"

namespace TesselKit {

void ButtonClick::OnClick() { platform::Log::Info("Button Click  " + gameObject().name()); }

}  // namespace TesselKit
