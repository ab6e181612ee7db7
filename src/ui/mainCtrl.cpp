#include "ui/mainCtrl.h"
