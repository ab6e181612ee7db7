#pragma once
// Writes the app's version string to the debug log when it first runs.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class VersionChecker : public platform::Component {
public:
    void Start() override;
};
