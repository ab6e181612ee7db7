#pragma once
// The highlight of a gaze button: the alpha of its first child's material, raised towards 0.5
// while a dwell runs and dropped to 0 when it ends.
#include "platform/core/Component.h"

namespace gaze {

// Moves the highlight towards 0.5 by frame time x 0.75.
void RaiseHighlight(platform::Component& button);
void SetHighlight(platform::Component& button, float alpha);
float Highlight(const platform::Component& button);

}  // namespace gaze
