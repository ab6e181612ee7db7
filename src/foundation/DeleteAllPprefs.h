#pragma once
// Debugging aid: when it first runs, deletes every key of the preference store. A scene that
// carries it loses every stored preference each time it starts.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class DeleteAllPprefs : public platform::Component {
public:
    void Start() override;
};
