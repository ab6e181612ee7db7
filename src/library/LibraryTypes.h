#pragma once
// Every component type of the library subsystem, under the name scene files use.
// A new type gets one line in this list; the app calls every list from src/app/AppTypes.cpp.
namespace platform {
class TypeRegistry;
}

namespace kestrel {

void RegisterLibraryTypes(platform::TypeRegistry& types);

}  // namespace kestrel
