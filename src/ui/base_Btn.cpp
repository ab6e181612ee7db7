#include "ui/base_Btn.h"

#include "platform/core/Transform.h"

KESTREL_COMPONENT(base_Btn);

void base_Btn::Update() {
    if (camPos) transform().LookAt(*camPos);
}
