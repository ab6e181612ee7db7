/*
 * Writes one warning line for each frame in which the middle button comes up, and keeps no state.
 */
#include "dino/shadSwtch.h"

#include <string>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/Random.h"

void shadSwtch::Describe(platform::TypeInfo<shadSwtch>&) {}

void shadSwtch::Update() {
    if (platform::Input::GetMouseButtonUp(2)) platform::Log::Warning(std::to_string(platform::Random::Range(0, 4)));
}
