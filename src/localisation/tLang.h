#pragma once
// The loading scenes' please-wait label; loads the next scene when one is named.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

class tLang : public platform::Component {
public:
    static void Describe(platform::TypeInfo<tLang>& t);

    platform::Ref<platform::Text> uText;
    std::string SCName;

    void Start() override;
};
