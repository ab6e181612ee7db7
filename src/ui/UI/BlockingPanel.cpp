#include "ui/UI/BlockingPanel.h"

KESTREL_COMPONENT_NAMED(TesselKit::UI::BlockingPanel, "BlockingPanel");
