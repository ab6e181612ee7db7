#include "ui/UI/BlockingPanel.h"
