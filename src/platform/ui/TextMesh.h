#pragma once
// Text drawn in the world (3D text): the text, its size, where the object's position sits on it
// (anchor) and how its lines line up (alignment).
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/ui/TextTypes.h"

namespace platform {

template <class T> class TypeInfo;

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

class TextMesh : public Component {
public:
    static void Describe(TypeInfo<TextMesh>& t);

    std::string text;
    std::string font = "DejaVuSans";
    // 0: the font's own size.
    int fontSize = 0;
    FontStyle fontStyle = FontStyle::Normal;
    // World units per font pixel, roughly: the scale of the glyphs.
    float characterSize = 1.f;
    float lineSpacing = 1.f;
    float offsetZ = 0.f;
    float tabSize = 4.f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    bool richText = true;
    Color color = Color::white;
};

}  // namespace platform
