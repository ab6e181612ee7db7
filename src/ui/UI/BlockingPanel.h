#pragma once
// A full-screen blocker behind a dialog: its image takes the pointer hits, it does nothing else.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace TesselKit::UI {

class BlockingPanel : public platform::Component {
public:
    static void Describe(platform::TypeInfo<BlockingPanel>&) {}
};

}  // namespace TesselKit::UI
