#pragma once
// The finger distances of a two-finger pinch, shared by the touch components: before this
// frame's movement and now. Spreading the fingers makes Current larger than Previous.
#include "platform/input/Input.h"

struct PinchMeasure {
    static float Previous(const platform::Touch& a, const platform::Touch& b) {
        return ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).magnitude();
    }
    static float Current(const platform::Touch& a, const platform::Touch& b) { return (a.position - b.position).magnitude(); }
};
