/*
 * Writes the availability of surface tracking into a text label, and clears it again in Deinit.
 * Awake calls Init, and both methods do nothing when no label is set. LoadScene does not depend on
 * the label.
 */
#include "ar/EasyARSurfaceTrackingBehaviour.h"

#include "platform/ar/ArSession.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"

void EasyARSurfaceTrackingBehaviour::Describe(platform::TypeInfo<EasyARSurfaceTrackingBehaviour>& t) {
    t.Field("_availableText", &EasyARSurfaceTrackingBehaviour::_availableText)
        .Method("Init", &EasyARSurfaceTrackingBehaviour::Init)
        .Method("Deinit", &EasyARSurfaceTrackingBehaviour::Deinit)
        .Method("LoadScene", &EasyARSurfaceTrackingBehaviour::LoadScene);
}

void EasyARSurfaceTrackingBehaviour::Init() {
    if (!_availableText) return;
    // The answer is read once per call; the label does not follow later changes until Init runs
    // again.
    _availableText->text = platform::ArSession::IsSurfaceTrackingAvailable() ? "SurfaceTracking Available"
                                                                             : "SurfaceTracking Not Available";
}

void EasyARSurfaceTrackingBehaviour::Deinit() {
    if (_availableText) _availableText->text.clear();
}

void EasyARSurfaceTrackingBehaviour::LoadScene(std::string inputString) {
    platform::Engine::Current().scenes().LoadScene(inputString, 0);
}
