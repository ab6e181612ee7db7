#include "foundation/StartEvent.h"

KESTREL_COMPONENT(StartEvent);
