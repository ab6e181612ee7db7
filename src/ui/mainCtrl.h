#pragma once
// Clears the app-wide "book" flag when its scene starts; the rim-light and double-tap handlers
// skip their work while it is set.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

class mainCtrl : public platform::Component {
public:
    static inline bool onBook = false;
    void Start() override { onBook = false; }
};
