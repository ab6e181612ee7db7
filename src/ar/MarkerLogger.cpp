/*
 * Sends the found signal through an event, so that other listeners can receive the card's name
 * beside the report.
 */
#include "ar/MarkerLogger.h"

#include "foundation/Analytics/GoogleAnalytics.h"
#include "platform/core/SceneObject.h"

void MarkerLogger::Describe(platform::TypeInfo<MarkerLogger>& t) {
    t.Field("OnTrackingFound", &MarkerLogger::OnTrackingFound).Method("TrackingFound", &MarkerLogger::TrackingFound);
}

// A TrackingFound call before this point is not reported.
void MarkerLogger::Start() {
    OnTrackingFound.AddListener(this, [](std::string name) { TesselKit::Analytics::GoogleAnalytics::SendMarkerScannedEvent(name); });
}

void MarkerLogger::TrackingFound() { OnTrackingFound.Invoke(gameObject().name()); }
