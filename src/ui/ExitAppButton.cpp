/*
 * Binds a button's click directly to quitting the application, with no confirmation in between.
 */
#include "ui/ExitAppButton.h"

#include "platform/device/Application.h"

void ExitAppButton::OnClick() { platform::Application::Quit(); }
