/*
 * Holds the lighting values as static globals; Reset repeats the literals of the definitions, so a
 * changed default has to be edited in both places.
 */
#include "platform/render/RenderSettings.h"

namespace platform {

Color RenderSettings::ambientLight = Color(0.38f, 0.40f, 0.44f, 1);
bool RenderSettings::defaultLight = true;
Color RenderSettings::defaultLightColor = Color(0.85f, 0.83f, 0.80f, 1);
Vector3 RenderSettings::defaultLightDirection = Vector3(0.45f, -0.6f, 0.66f);

void RenderSettings::Reset() {
    ambientLight = Color(0.38f, 0.40f, 0.44f, 1);
    defaultLight = true;
    defaultLightColor = Color(0.85f, 0.83f, 0.80f, 1);
    defaultLightDirection = Vector3(0.45f, -0.6f, 0.66f);
}

}  // namespace platform
