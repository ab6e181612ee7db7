#include "ui/mainCtrl.h"

KESTREL_COMPONENT(mainCtrl);
