#pragma once
// Builds the language panel's flag buttons, one per language of the built-in list, each named
// after its code with the flag picture and the code as its label.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainFlags : public platform::Component {
public:
    static void Describe(platform::TypeInfo<mainFlags>& t);

    platform::Ref<platform::Transform> pFlag;
    platform::Ref<platform::SceneObject> tFlag;
    int totLang = 0;

    void Start() override;

private:
    platform::Routine BuildFlags();
};
