#include "content/mainVoices.h"

void mainVoices::Describe(platform::TypeInfo<mainVoices>& t) { t.Field("aSource", &mainVoices::aSource); }
