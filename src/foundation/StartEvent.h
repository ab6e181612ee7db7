#pragma once
// Scene wiring: raises onStart when it first runs (the start-up scene starts its logo sequence
// with it).
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"

class StartEvent : public platform::Component {
public:
    static void Describe(platform::TypeInfo<StartEvent>& t) { t.Field("onStart", &StartEvent::onStart); }

    platform::Event<> onStart;

    void Start() override { onStart.Invoke(); }
};
