#pragma once
// For tests of the app's subsystems: every component type the app knows, from the app's own
// list (src/app/AppTypes.cpp), so that scene files and templates find them. Link kestrel_types.
#include "app/AppTypes.h"
#include "platform/core/Reflection.h"

namespace kestrel_test {

inline void RegisterAllTypes() { kestrel::RegisterAllTypes(platform::TypeRegistry::Instance()); }

// As a fixture member (before anything that loads a scene): `kestrel_test::AllTypes types;`
struct AllTypes {
    AllTypes() { RegisterAllTypes(); }
};

}  // namespace kestrel_test
