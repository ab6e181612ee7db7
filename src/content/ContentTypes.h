#pragma once
// Every component type of the content subsystem, under the name scene files use.
// A new type gets one line in this list; the app calls every list from src/app/AppTypes.cpp.
namespace platform {
class TypeRegistry;
}

namespace kestrel {

void RegisterContentTypes(platform::TypeRegistry& types);

}  // namespace kestrel
