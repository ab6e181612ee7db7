/*
 * Turns the menu by the pointer's horizontal travel since the last frame, at -5 degrees per pixel:
 * 10 pixels to the right give -50.
 */
#include "ui/rot_menu.h"

#include "platform/core/Transform.h"
#include "platform/input/Input.h"

void rot_menu::OnPress() {
    prsd = true;
    lastPointer_ = platform::Input::mousePosition();
}

void rot_menu::Update() {
    const platform::Vector2 pointer = platform::Input::mousePosition();
    if (prsd) transform().Rotate(platform::Vector3::up, (pointer.x - lastPointer_.x) * -5.f, platform::Space::World);
    lastPointer_ = pointer;
    if (platform::Input::GetMouseButtonUp(0)) prsd = false;
}
