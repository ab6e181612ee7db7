/*
 * Lists the fields of world-space text for reflection, with no layout or drawing here.
 */
#include "platform/ui/TextMesh.h"

#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"

namespace platform {

// No Base call is chained here, unlike in Text or Slider, so the list holds only the fields of
// TextMesh itself.
void TextMesh::Describe(TypeInfo<TextMesh>& t) {
    t.Field("text", &TextMesh::text)
        .Field("font", &TextMesh::font)
        .Field("fontSize", &TextMesh::fontSize)
        .Field("fontStyle", &TextMesh::fontStyle)
        .Field("characterSize", &TextMesh::characterSize)
        .Field("lineSpacing", &TextMesh::lineSpacing)
        .Field("offsetZ", &TextMesh::offsetZ)
        .Field("tabSize", &TextMesh::tabSize)
        .Field("anchor", &TextMesh::anchor)
        .Field("alignment", &TextMesh::alignment)
        .Field("richText", &TextMesh::richText)
        .Field("color", &TextMesh::color);
}

}  // namespace platform
