#include "ui/ExitAppButton.h"

#include "platform/device/Application.h"

KESTREL_COMPONENT(ExitAppButton);

void ExitAppButton::OnClick() { platform::Application::Quit(); }
