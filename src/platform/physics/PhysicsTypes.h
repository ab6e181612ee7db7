#pragma once
// Every component type of the physics module, under the name scene files use.
// A new type gets one line in this list; the app calls every list from src/app/AppTypes.cpp.
namespace platform {

class TypeRegistry;

void RegisterPhysicsTypes(TypeRegistry& types);

}  // namespace platform
