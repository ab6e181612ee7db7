#pragma once
// A dialog's texts: a title and content labels; label i shows line i, labels without a line are
// hidden.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace platform {
class Text;
}

namespace TesselKit::UI {

class TextPanel : public platform::Component {
public:
    static void Describe(platform::TypeInfo<TextPanel>& t);

    platform::Ref<platform::Text> title;
    std::vector<platform::Ref<platform::Text>> contents;

    void SetText(const std::string& titleText, const std::vector<std::string>& content);
    // One content label's text; an index outside the list is ignored with a warning.
    void SetText(int index, const std::string& data);
};

}  // namespace TesselKit::UI
