#pragma once
// Puts the current language's text into the label (or 3D text) on its object when its scene
// starts: by default the "ui" item's text named like the object, English when the language
// lacks it, converted for display in a right-to-left language.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class LangText : public platform::Component {
public:
    static void Describe(platform::TypeInfo<LangText>& t);

    bool objNameAsKey = false;
    bool objNameAsVal = true;
    std::string customKey = "ui";
    std::string customVal = "name";
    std::string _key, _val;

    void Start() override;
};
