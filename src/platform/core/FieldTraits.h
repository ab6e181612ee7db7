#pragma once
// How a field's value is written to and read from scene-file JSON.
// Specialise FieldTraits<T> for a new field type; records with a static Describe work as is.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"

namespace platform {

class SceneObject;
class Component;
class Asset;

// A bad value in a scene file; the loader adds the file and object path.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// State of one scene-file read: where we are (for error texts) and the references to
// resolve once every object of the file exists.
class LoadContext {
public:
    std::string file;
    std::string objectPath;
    std::vector<std::string> fieldPath;

    // Reference texts ("/Canvas/Menu", "/Canvas/Menu:Image") resolved after the build.
    // `accepts` tells whether an object is of the wanted type.
    void DeferReference(std::string text, std::function<void(Object*)> assign, std::function<bool(Object*)> accepts,
                        bool wantsObject);
    // Asset texts ("res:Audio/SFX/roar", "stream:Lang/eng.json"), resolved through Resources.
    std::function<std::shared_ptr<Asset>(const std::string& text, const std::type_info& wanted)> loadAsset;

    struct PendingRef {
        std::string text;
        std::string object;
        std::string where;
        std::function<void(Object*)> assign;
        std::function<bool(Object*)> accepts;
        bool wantsObject;
    };
    std::vector<PendingRef> pending;
    std::string Where() const;
};

class SaveContext {
public:
    // Turns an object into its reference text; empty when it is outside what is saved.
    std::function<std::string(const Object*)> referenceText;
    std::function<std::string(const Asset*)> assetText;
};

struct FieldScope {
    LoadContext& ctx;
    FieldScope(LoadContext& c, const std::string& name) : ctx(c) { ctx.fieldPath.push_back(name); }
    ~FieldScope() { ctx.fieldPath.pop_back(); }
};

[[noreturn]] void ThrowFieldError(const std::string& expected, const nlohmann::json& got);

template <class T, class Enable = void>
struct FieldTraits;  // no definition: an unsupported field type fails to compile

template <>
struct FieldTraits<bool> {
    static nlohmann::json Save(bool v, SaveContext&) { return v; }
    static void Load(const nlohmann::json& j, bool& v, LoadContext&) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) v = j.get<long long>() != 0;
        else ThrowFieldError("a boolean", j);
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static nlohmann::json Save(T v, SaveContext&) { return v; }
    static void Load(const nlohmann::json& j, T& v, LoadContext&) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            v = j.get<T>();
        } else if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>()))) {
            v = static_cast<T>(j.get<double>());
        } else {
            ThrowFieldError("an integer", j);
        }
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static nlohmann::json Save(T v, SaveContext&) { return v; }
    static void Load(const nlohmann::json& j, T& v, LoadContext&) {
        if (!j.is_number()) ThrowFieldError("a number", j);
        v = j.get<T>();
    }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static nlohmann::json Save(T v, SaveContext&) { return static_cast<long long>(v); }
    static void Load(const nlohmann::json& j, T& v, LoadContext&) {
        if (!j.is_number_integer()) ThrowFieldError("an enumeration value (integer)", j);
        v = static_cast<T>(j.get<long long>());
    }
};

template <>
struct FieldTraits<std::string> {
    static nlohmann::json Save(const std::string& v, SaveContext&) { return v; }
    static void Load(const nlohmann::json& j, std::string& v, LoadContext&) {
        if (!j.is_string()) ThrowFieldError("a string", j);
        v = j.get<std::string>();
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static nlohmann::json Save(const std::vector<T>& v, SaveContext& ctx) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldTraits<T>::Save(e, ctx));
        return a;
    }
    static void Load(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
        if (!j.is_array()) ThrowFieldError("a list", j);
        std::vector<T> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldScope scope(ctx, "[" + std::to_string(i) + "]");
            FieldTraits<T>::Load(j[i], out[i], ctx);
        }
        v = std::move(out);
    }
};

// Map from string keys.
template <class T>
struct FieldTraits<std::map<std::string, T>> {
    static nlohmann::json Save(const std::map<std::string, T>& v, SaveContext& ctx) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& [k, e] : v) o[k] = FieldTraits<T>::Save(e, ctx);
        return o;
    }
    static void Load(const nlohmann::json& j, std::map<std::string, T>& v, LoadContext& ctx) {
        if (!j.is_object()) ThrowFieldError("an object", j);
        std::map<std::string, T> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldScope scope(ctx, it.key());
            FieldTraits<T>::Load(it.value(), out[it.key()], ctx);
        }
        v = std::move(out);
    }
};

// A weak reference to an object or component of the same file: "/Path/To:Type" or null.
template <class T>
struct FieldTraits<Ref<T>> {
    static nlohmann::json Save(const Ref<T>& v, SaveContext& ctx) {
        if (!v || !ctx.referenceText) return nullptr;
        std::string text = ctx.referenceText(v.get());
        return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
    }
    static void Load(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) ThrowFieldError("an object reference (\"/path\" or \"/path:Type\")", j);
        Ref<T>* target = &v;
        ctx.DeferReference(
            j.get<std::string>(), [target](Object* o) { *target = Ref<T>(dynamic_cast<T*>(o)); },
            [](Object* o) { return dynamic_cast<T*>(o) != nullptr; },
            std::is_same_v<T, SceneObject> || std::is_same_v<T, Object>);
    }
};

// An asset: "res:Path" (under Resources) or "stream:Path" (under the read-only data folder).
template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static nlohmann::json Save(const std::shared_ptr<T>& v, SaveContext& ctx) {
        if (!v || !ctx.assetText) return nullptr;
        return ctx.assetText(v.get());
    }
    static void Load(const nlohmann::json& j, std::shared_ptr<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        if (!j.is_string()) ThrowFieldError("an asset reference (\"res:...\" or \"stream:...\")", j);
        if (!ctx.loadAsset) throw FieldError("assets cannot be loaded here");
        if (!Resources::IsConfinedReference(j.get<std::string>()))
            throw FieldError("asset \"" + j.get<std::string>() + "\" is outside the content folder");
        auto asset = ctx.loadAsset(j.get<std::string>(), typeid(T));
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) throw FieldError("asset \"" + j.get<std::string>() + "\" not found or of the wrong type");
        v = std::move(typed);
    }
};

template <class T> class TypeInfo;

// Plain records with a static Describe(TypeInfo<T>&): a JSON object of their fields.
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_class_v<T> && requires(TypeInfo<T>& t) { T::Describe(t); } &&
                                       !std::is_base_of_v<Object, T>>> {
    static nlohmann::json Save(const T& v, SaveContext& ctx);
    static void Load(const nlohmann::json& j, T& v, LoadContext& ctx);
};

}  // namespace platform
