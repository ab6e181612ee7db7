#pragma once
// Start-up: writes the language defaults on a first start, then every frame asks for storage
// writing and the camera until both are granted, and hands over to the AR card scene.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainSplash : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainSplash>& t);

    // Set once the app has been handed over; afterwards nothing happens.
    bool extracted = false;

    void Start() override;
    void Update() override;
    // Logs "Scene loading" and loads the AR card scene as the only scene.
    void StartApp();

private:
    // True when granted; otherwise requests it (the answers are only logged).
    bool Check(const char* permission, const char* label);
};
