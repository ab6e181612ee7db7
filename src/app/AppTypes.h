#pragma once
// The one list of the app's component types: every library's list, so that scene files, templates
// and scripts find each type by name. Safe to call again.
namespace platform {
class TypeRegistry;
}

namespace kestrel {

void RegisterAllTypes(platform::TypeRegistry& types);

}  // namespace kestrel
