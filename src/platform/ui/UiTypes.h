#pragma once
// Every component type of the UI module, under the name scene files use.
// A new type gets one line in this list; the app calls every list from src/app/AppTypes.cpp.
namespace platform {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& types);

}  // namespace platform
