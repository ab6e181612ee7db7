#pragma once
// Every component type of the render module, under the name scene files use.
// A new type gets one line in this list; the app calls every list from src/app/AppTypes.cpp.
namespace platform {

class TypeRegistry;

void RegisterRenderTypes(TypeRegistry& types);

}  // namespace platform
