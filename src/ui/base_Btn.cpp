/*
 * Turns the button on each update; without camPos its rotation stays unchanged.
 */
#include "ui/base_Btn.h"

#include "platform/core/Transform.h"

void base_Btn::Update() {
    if (camPos) transform().LookAt(*camPos);
}
