#pragma once
// A dinosaur button of the library menu: a press makes its dinosaur the current one.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class btn_setLib : public platform::Component {
public:
    static void Describe(platform::TypeInfo<btn_setLib>& t);
    // Stores "c_dino" = the name of its own object.
    void onClick();
};
