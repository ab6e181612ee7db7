#pragma once
// Hands the name of its card object to the marker-scanned report each time the card is found
// (bind TrackingFound to the card's found event in the scene).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

class MarkerLogger : public platform::Component {
public:
    static void Describe(platform::TypeInfo<MarkerLogger>& t);

    platform::Event<std::string> OnTrackingFound;

    void Start() override;
    void TrackingFound();
    platform::Event<std::string>::ListenerId add_OnTrackingFound(std::function<void(std::string)> listener) {
        return OnTrackingFound.AddListener(std::move(listener));
    }
    void remove_OnTrackingFound(platform::Event<std::string>::ListenerId id) { OnTrackingFound.RemoveListener(id); }
};
