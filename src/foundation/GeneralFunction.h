#pragma once
// Static helpers of the framework: time formats, the pointer-over-interface test, empty checks.
#include <string>

namespace TesselKit {

class GeneralFunction {
public:
    // "HH:MM:SS" (each at least two digits; hours not wrapped); "" for a negative value.
    static std::string ConvertSecondsToHourFormat(float seconds);
    // "MM:SS" with the minutes not wrapped at 60; "" for a negative value.
    static std::string ConvertSecondsToMinuteFormat(float seconds);

    // True when the pointer (the primary touch on touch screens, else the mouse) is over any UI
    // element that takes pointer hits.
    static bool IsPointerOverUIObject();
    // The UI event system's own answer.
    static bool IsPointerOverAnotherObject();

    // True for none or zero elements.
    template <class C>
    static bool IsNullOrEmpty(const C* collection) {
        return collection == nullptr || collection->empty();
    }
};

}  // namespace TesselKit
