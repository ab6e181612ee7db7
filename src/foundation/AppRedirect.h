#pragma once
// A scene-bound link: opens its url with the platform's URL opener.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class AppRedirect : public platform::Component {
public:
    static void Describe(platform::TypeInfo<AppRedirect>& t);

    std::string url;

    // Opens nothing when url is empty.
    void Goto();
};
