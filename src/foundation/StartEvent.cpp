#include "foundation/StartEvent.h"
