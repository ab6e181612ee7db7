#pragma once
// Every component type of the AR session, under the name scene files use.
// A new type gets one line in this list; the app calls every list from src/app/AppTypes.cpp.
namespace platform {

class TypeRegistry;

void RegisterArTypes(TypeRegistry& types);

}  // namespace platform
