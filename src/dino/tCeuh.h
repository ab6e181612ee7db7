#pragma once
// Tap counter: a long enough run of quick taps on the model swaps its idle object for another.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class tCeuh : public platform::Component {
public:
    static void Describe(platform::TypeInfo<tCeuh>& t);

    platform::Ref<platform::SceneObject> idle, mceuh;
    int count = 0;  // taps in the current run

    // The run is over: 0.7 s passed without a tap.
    void tunggu() { count = 0; }

    void OnPress() override { prsd = true; }
    void OnDragOff() override { prsd = false; }
    void OnRelease() override;

private:
    bool prsd = false;
};
