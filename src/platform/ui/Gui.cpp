#include "platform/ui/Gui.h"

#include "platform/graphics/Screen.h"
#include "platform/input/Input.h"

namespace platform {

Gui& Gui::Current() {
    static Gui gui;
    return gui;
}

void Gui::BeginFrame() { building_.clear(); }
void Gui::EndFrame() { done_.swap(building_); }

void Gui::Label(const Rect& r, const std::string& text) {
    building_.push_back(GuiCommand{GuiCommand::Kind::Label, r, text, color, fontSize, depth_, nullptr});
}

void Gui::Box(const Rect& r, const std::string& text) {
    building_.push_back(GuiCommand{GuiCommand::Kind::Box, r, text, color, fontSize, depth_, nullptr});
}

bool Gui::Button(const Rect& r, const std::string& text) {
    building_.push_back(GuiCommand{GuiCommand::Kind::Button, r, text, color, fontSize, depth_, nullptr});
    // Overlay rects are in screen pixels from the top left, y down; mouse positions are from the
    // bottom left, y up.
    const Vector2 mouse = Input::mousePosition();
    const Vector2 guiPoint(mouse.x, static_cast<float>(Screen::height()) - mouse.y);
    return Input::GetMouseButtonUp(0) && r.Contains(guiPoint);
}

void Gui::DrawTexture(const Rect& r, const Texture* texture) {
    building_.push_back(GuiCommand{GuiCommand::Kind::Texture, r, {}, color, fontSize, depth_, texture});
}

}  // namespace platform
