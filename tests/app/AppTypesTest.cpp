// The app's one list of component types against the shipped content: every type a scene file or a
// template names is known and can be made, so no scene fails for a type left out of the list.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/AppTypes.h"
#include "platform/core/Reflection.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Component and transform types anywhere in a scene or template (children, templates' overrides).
void CollectTypes(const json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto it = j.find("components"); it != j.end() && it->is_array())
            for (const json& c : *it)
                if (c.is_object() && c.contains("type") && c["type"].is_string()) out.insert(c["type"].get<std::string>());
        if (auto it = j.find("transform"); it != j.end() && it->is_object() && it->contains("type"))
            out.insert((*it)["type"].get<std::string>());
        if (auto it = j.find("overrides"); it != j.end() && it->is_object())
            for (auto o = it->begin(); o != it->end(); ++o)
                if (auto colon = o.key().rfind(':'); colon != std::string::npos) out.insert(o.key().substr(colon + 1));
        for (const auto& [key, value] : j.items()) CollectTypes(value, out);
    } else if (j.is_array()) {
        for (const json& v : j) CollectTypes(v, out);
    }
}

std::set<std::string> TypesNamedBy(const fs::path& dir, const std::string& extension) {
    std::set<std::string> types;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() != extension || e.path().filename() == "index.json") continue;
        std::ifstream in(e.path());
        const json j = json::parse(in, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << e.path();
        CollectTypes(j, types);
    }
    return types;
}

TEST(AppTypesTest, EveryTypeTheShippedScenesAndTemplatesNameIsInTheAppsList) {
    kestrel::RegisterAllTypes(platform::TypeRegistry::Instance());
    const fs::path content = KESTREL_SOURCE_CONTENT_DIR;
    for (const auto& [dir, extension] : {std::pair{content / "scenes", ".json"}, {content / "Resources", ".prefab"}}) {
        const std::set<std::string> types = TypesNamedBy(dir, extension);
        EXPECT_GT(types.size(), 10u) << dir << ": the walk found the files' types";
        for (const std::string& name : types) {
            SCOPED_TRACE(dir.filename().string() + ": " + name);
            const platform::TypeInfoBase* type = platform::TypeRegistry::Instance().Find(name);
            ASSERT_TRUE(type) << "not in the app's list (src/app/AppTypes.cpp and the libraries' lists)";
            EXPECT_TRUE(type->CanCreate());
            EXPECT_EQ(type->name(), name);
        }
    }
}

// Registering again (the app does it for each command and run) changes nothing.
TEST(AppTypesTest, TheListCanBeRegisteredAgain) {
    auto& registry = platform::TypeRegistry::Instance();
    kestrel::RegisterAllTypes(registry);
    const auto before = registry.All();
    kestrel::RegisterAllTypes(registry);
    EXPECT_EQ(registry.All(), before);
}

}  // namespace
