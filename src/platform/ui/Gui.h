#pragma once
// The immediate-mode overlay: components draw into it from OnGUI each frame; the renderer
// shows the recorded commands on top of everything.
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Rect.h"

namespace platform {

class Texture;

struct GuiCommand {
    enum class Kind { Label, Box, Button, Texture } kind = Kind::Label;
    Rect rect;
    std::string text;
    Color color = Color::white;
    int fontSize = 14;
    int depth = 0;
    const Texture* texture = nullptr;
};

class Gui {
public:
    static Gui& Current();

    void BeginFrame();
    void EndFrame();
    void SetDepth(int depth) { depth_ = depth; }

    void Label(const Rect& r, const std::string& text);
    void Box(const Rect& r, const std::string& text = {});
    // True in the frame the button was clicked (mouse released over it).
    bool Button(const Rect& r, const std::string& text);
    void DrawTexture(const Rect& r, const Texture* texture);

    Color color = Color::white;
    int fontSize = 14;

    // The commands of the last finished frame, in drawing order.
    const std::vector<GuiCommand>& commands() const { return done_; }

private:
    std::vector<GuiCommand> building_, done_;
    int depth_ = 0;
};

}  // namespace platform
