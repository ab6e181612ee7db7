/*
 * Formats durations as clock text and tells whether the pointer is over something the event system
 * can hit. Both formatters first reduce the value to whole seconds and return an empty string when
 * that is refused, while both pointer tests answer false without a current event system.
 */
#include "foundation/GeneralFunction.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEventData.h"

namespace TesselKit {
namespace {

// Whole seconds, or nothing for a negative, not-a-number or endless value.
bool WholeSeconds(float seconds, long long& out) {
    // Comparisons with not-a-number are false, so the negated test rejects it along with
    // negatives; infinity needs the second test.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return false;
    out = static_cast<long long>(std::floor(static_cast<double>(seconds)));
    return true;
}

std::string TwoDigits(long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

}  // namespace

std::string GeneralFunction::ConvertSecondsToHourFormat(float seconds) {
    long long s;
    if (!WholeSeconds(seconds, s)) return "";
    // 3725.9 is cut to 3725 seconds and gives "01:02:05".
    return TwoDigits(s / 3600) + ":" + TwoDigits((s / 60) % 60) + ":" + TwoDigits(s % 60);
}

std::string GeneralFunction::ConvertSecondsToMinuteFormat(float seconds) {
    long long s;
    if (!WholeSeconds(seconds, s)) return "";
    // Minutes run on past an hour: 3725 seconds gives "62:05".
    return TwoDigits(s / 60) + ":" + TwoDigits(s % 60);
}

bool GeneralFunction::IsPointerOverUIObject() {
    platform::EventSystem* system = platform::EventSystem::current();
    if (!system) return false;
    platform::PointerEventData data(system);
    // Any active touch takes precedence over the mouse position.
    data.position = platform::Input::touchCount() > 0 ? platform::Input::GetTouch(0).position : platform::Input::mousePosition();
    std::vector<platform::RaycastResult> results;
    system->RaycastAll(data, results);
    return !results.empty();
}

bool GeneralFunction::IsPointerOverAnotherObject() {
    platform::EventSystem* system = platform::EventSystem::current();
    return system && system->IsPointerOverGameObject();
}

}  // namespace TesselKit
