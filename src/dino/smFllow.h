#pragma once
// Flies the row of floating buttons from a start point to their places; stops itself on arrival.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"

class smFllow : public platform::Component {
public:
    static void Describe(platform::TypeInfo<smFllow>& t);

    std::vector<platform::Ref<platform::Transform>> objPos;     // the buttons
    std::vector<platform::Ref<platform::Transform>> targetPos;  // their places, same length
    platform::Ref<platform::Transform> basePos;                 // where they start from

    // Restarts the flight: every button back to the start, every place shown.
    void awal();

    void LateUpdate() override;
};
