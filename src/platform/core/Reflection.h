/*
 * Builds run-time descriptions of C++ types. TypeRegistry::Register() creates one TypeInfo per
 * type and hands it to the type's Describe, whose Field, Property, Method and Base calls fill it
 * with type-erased functions. Later code works through TypeInfoBase alone: it finds a field or
 * method by name and calls it on an Object. Plain records with a Describe take the same path, but
 * are registered without a name the first time one is saved or loaded.
 */
#pragma once
// Reflection: each component type describes its fields and its callable methods in a static
// Describe function, and its library's list registers it under its name (with a factory):
//
//   void btn_menu::Describe(platform::TypeInfo<btn_menu>& t) {
//       t.Field("menu", &btn_menu::menu).Method("animBtn", &btn_menu::animBtn);
//   }
//   types.Register<btn_menu>("btn_menu");   // in RegisterUiTypes (src/ui/UiTypes.cpp)
//
// Scene files set fields by these names; Invoke, BroadcastMessage and events call methods.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/FieldTraits.h"
#include "platform/core/Object.h"

namespace platform {

class Component;

// A method's single argument, as events and scene files pass it.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;
// The kind a method declares, worked out by MethodTraits. The value passed at run time may be of
// another kind; ConvertArg() settles the difference.
enum class ArgKind { None, Bool, Int, Float, String, Object };

// `call` casts the object to the declaring type without a check, so look the method up through the
// object's own type before using it.
struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Object&, const MethodArg&)> call;
};

class TypeInfoBase;

// Save() and Load() are for scene objects and turn the Object into the declaring type first.
// Records are not Objects, so their code calls `save` and `load` directly with a pointer to the
// record.
struct FieldInfo {
    std::string name;
    const TypeInfoBase* owner = nullptr;  // the type that declared it
    // `self` points at the declaring type (see TypeInfoBase::FromObject).
    std::function<nlohmann::json(const void* self, SaveContext&)> save;
    // Throws FieldError on a bad value.
    std::function<void(void* self, const nlohmann::json&, LoadContext&)> load;

    nlohmann::json Save(const Object& o, SaveContext& ctx) const;
    void Load(Object& o, const nlohmann::json& j, LoadContext& ctx) const;
};

// The part of a type's description that needs no template parameter. FieldInfo::owner and derived
// types' base_ point here, so an info must stay at one address once it is described.
class TypeInfoBase {
public:
    virtual ~TypeInfoBase() = default;
    const std::string& name() const { return name_; }
    const TypeInfoBase* base() const { return base_; }
    std::type_index typeIndex() const { return typeIndex_; }
    bool IsA(const TypeInfoBase* other) const;

    // Own and inherited, base fields first.
    std::vector<const FieldInfo*> Fields() const;
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    std::vector<const MethodInfo*> Methods() const;
    // False for records, and for components that are abstract or lack a default constructor;
    // Create() then returns null.
    bool CanCreate() const { return static_cast<bool>(factory_); }
    // The object as the declaring type, for field access; null for plain records.
    virtual void* FromObject(Object* o) const = 0;
    std::unique_ptr<Component> Create() const;

protected:
    explicit TypeInfoBase(std::string name, std::type_index index) : name_(std::move(name)), typeIndex_(index) {}
    std::string name_;
    std::type_index typeIndex_;
    // Not owned: the registry owns the base's info as well. Null at the root, which ends every
    // walk up the chain.
    const TypeInfoBase* base_ = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::function<std::unique_ptr<Component>()> factory_;
    friend class TypeRegistry;
};

namespace detail {
// Left undefined on purpose of matching: only non-const member functions that return void and take
// at most one argument have a specialisation, and anything else fails to compile in Method().
template <class F> struct MethodTraits;
template <class C> struct MethodTraits<void (C::*)()> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <class C, class A> struct MethodTraits<void (C::*)(A)> {
    using Arg = std::decay_t<A>;
    // bool is tested first because it is an integral type too and would otherwise come out as Int.
    // Whatever matches nothing else counts as Object, and ConvertArg() then insists that it is a
    // pointer.
    static constexpr ArgKind kind = std::is_same_v<Arg, bool>          ? ArgKind::Bool
                                    : std::is_integral_v<Arg> || std::is_enum_v<Arg> ? ArgKind::Int
                                    : std::is_floating_point_v<Arg>   ? ArgKind::Float
                                    : std::is_same_v<Arg, std::string> ? ArgKind::String
                                                                       : ArgKind::Object;
};

// Never fails at run time: an argument of a kind that cannot be converted, or none at all, becomes
// false, 0, an empty string or null.
template <class A>
A ConvertArg(const MethodArg& arg) {
    using Arg = std::decay_t<A>;
    if constexpr (std::is_same_v<Arg, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
        // An int 3 gives true; kinds other than bool and int give false.
        if (auto* i = std::get_if<int>(&arg)) return *i != 0;
        return false;
    } else if constexpr (std::is_integral_v<Arg> || std::is_enum_v<Arg>) {
        if (auto* i = std::get_if<int>(&arg)) return static_cast<Arg>(*i);
        // The fraction is cut off, so 2.9 arrives as 2. Going through int lets the same line serve
        // enums.
        if (auto* f = std::get_if<float>(&arg)) return static_cast<Arg>(static_cast<int>(*f));
        if (auto* b = std::get_if<bool>(&arg)) return static_cast<Arg>(*b ? 1 : 0);
        return Arg{};
    } else if constexpr (std::is_floating_point_v<Arg>) {
        if (auto* f = std::get_if<float>(&arg)) return static_cast<Arg>(*f);
        if (auto* i = std::get_if<int>(&arg)) return static_cast<Arg>(*i);
        return Arg{};
    } else if constexpr (std::is_same_v<Arg, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return *s;
        return std::string();
    } else {
        static_assert(std::is_pointer_v<Arg>, "method arguments: bool, int, float, string or an object pointer");
        // An object of the wrong class reaches the method as null, so methods that take a pointer
        // must expect null.
        if (auto* o = std::get_if<Object*>(&arg)) return dynamic_cast<Arg>(*o);
        return nullptr;
    }
}
}  // namespace detail

template <class T>
class TypeInfo final : public TypeInfoBase {
public:
    explicit TypeInfo(std::string name) : TypeInfoBase(std::move(name), typeid(T)) {}

    // The cast matters even though the result is void*: T's address can differ from its Object
    // part's under multiple inheritance. The object must really be a T, as nothing checks it here.
    void* FromObject(Object* o) const override {
        if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(o);
        else return nullptr;
    }

    template <class F>
    TypeInfo& Field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = name;
        f.owner = this;
        // Only the member pointer is captured, so one FieldInfo serves all objects of the type.
        f.save = [member](const void* self, SaveContext& ctx) {
            return FieldTraits<F>::Save(static_cast<const T*>(self)->*member, ctx);
        };
        f.load = [member](void* self, const nlohmann::json& j, LoadContext& ctx) {
            FieldTraits<F>::Load(j, static_cast<T*>(self)->*member, ctx);
        };
        fields_.push_back(std::move(f));
        return *this;
    }

    // A field reached through a getter and a setter (e.g. transform values).
    template <class V>
    TypeInfo& Property(std::string name, V (T::*getter)() const, void (T::*setter)(const V&)) {
        FieldInfo f;
        f.name = name;
        f.owner = this;
        f.save = [getter](const void* self, SaveContext& ctx) {
            return FieldTraits<V>::Save((static_cast<const T*>(self)->*getter)(), ctx);
        };
        f.load = [setter](void* self, const nlohmann::json& j, LoadContext& ctx) {
            // Loading starts from a fresh V, not from the getter's value, so a record given in
            // part gets defaults for the rest. The setter runs only after the load succeeded.
            V v{};
            FieldTraits<V>::Load(j, v, ctx);
            (static_cast<T*>(self)->*setter)(v);
        };
        fields_.push_back(std::move(f));
        return *this;
    }

    template <class M>
    TypeInfo& Method(std::string name, M method) {
        MethodInfo m;
        m.name = std::move(name);
        m.arg = detail::MethodTraits<M>::kind;
        m.call = [method](Object& o, const MethodArg& arg) {
            T& self = static_cast<T&>(o);  // only reached through objects of this type
            // A method without parameters ignores whatever argument was passed. Otherwise the
            // argument is converted to a plain value first, so a const std::string& parameter
            // binds to a temporary that lives for the call.
            if constexpr (detail::MethodTraits<M>::kind == ArgKind::None) {
                (self.*method)();
            } else {
                using A = typename detail::MethodTraits<M>::Arg;
                (self.*method)(detail::ConvertArg<A>(arg));
            }
        };
        methods_.push_back(std::move(m));
        return *this;
    }

    template <class B>
    TypeInfo& Base();

    void SetFactory(std::function<std::unique_ptr<Component>()> f) { factory_ = std::move(f); }
};

// byName_ owns the infos and byIndex_ points at the same ones. Holding them through unique_ptr
// keeps their addresses fixed when a map changes or a type is renamed.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    template <class T>
    const TypeInfo<T>& Register(const std::string& name);
    const TypeInfoBase* Find(std::string_view name) const;
    const TypeInfoBase* Find(std::type_index index) const;
    template <class T> const TypeInfoBase* Find() const { return Find(std::type_index(typeid(T))); }
    std::vector<const TypeInfoBase*> All() const;

private:
    void Rename(TypeInfoBase* info, const std::string& name);
    std::map<std::string, std::unique_ptr<TypeInfoBase>, std::less<>> byName_;
    std::map<std::type_index, TypeInfoBase*> byIndex_;
    friend class TypeInfoBase;
};

// Meant to be called from Describe. A base not registered yet is registered here without a name,
// which also runs its own Describe; registering it later under a name renames that same info, so
// the link made here stays right.
template <class T>
template <class B>
TypeInfo<T>& TypeInfo<T>::Base() {
    static_assert(std::is_base_of_v<B, T>);
    base_ = TypeRegistry::Instance().Find<B>();
    if (!base_) base_ = &TypeRegistry::Instance().Register<B>(std::string());
    return *this;
}

template <class T>
const TypeInfo<T>& TypeRegistry::Register(const std::string& name) {
    // Registering a type again returns the first info and does not run Describe twice. A name is
    // taken over only if the type had none; a second, different name is ignored.
    if (auto it = byIndex_.find(typeid(T)); it != byIndex_.end()) {
        auto* existing = static_cast<TypeInfo<T>*>(it->second);
        if (existing->name_.empty() && !name.empty()) Rename(existing, name);
        return *existing;
    }
    auto info = std::make_unique<TypeInfo<T>>(name);
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info->SetFactory([] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    auto* raw = info.get();
    // Entered in both maps before Describe runs, so a lookup of T from inside Describe finds this
    // info instead of starting another registration.
    byIndex_[typeid(T)] = raw;
    if (!name.empty()) byName_[name] = std::move(info);
    else byName_["#" + std::string(typeid(T).name())] = std::move(info);
    if constexpr (requires(TypeInfo<T>& t) { T::Describe(t); }) T::Describe(*raw);
    return *raw;
}

// Every field is written, defaults included. Base fields come first, so a derived field of the
// same name overwrites the base's entry.
template <class T>
nlohmann::json FieldTraits<T, std::enable_if_t<std::is_class_v<T> && requires(TypeInfo<T>& t) { T::Describe(t); } &&
                                               !std::is_base_of_v<Object, T>>>::Save(const T& v, SaveContext& ctx) {
    const TypeInfoBase& info = TypeRegistry::Instance().Register<T>("");
    nlohmann::json o = nlohmann::json::object();
    for (const FieldInfo* f : info.Fields()) o[f->name] = f->save(&v, ctx);
    return o;
}

// Sets only the fields the JSON names; the others keep what v already holds. An unknown key
// throws, and fields loaded before it stay changed. Keys come in sorted order, not in the order of
// the file or of Describe.
template <class T>
void FieldTraits<T, std::enable_if_t<std::is_class_v<T> && requires(TypeInfo<T>& t) { T::Describe(t); } &&
                                     !std::is_base_of_v<Object, T>>>::Load(const nlohmann::json& j, T& v,
                                                                           LoadContext& ctx) {
    if (!j.is_object()) ThrowFieldError("an object", j);
    const TypeInfoBase& info = TypeRegistry::Instance().Register<T>("");
    for (auto it = j.begin(); it != j.end(); ++it) {
        // Opened before the lookup, so an unknown name fails inside its own scope too.
        FieldScope scope(ctx, it.key());
        const FieldInfo* f = info.FindField(it.key());
        if (!f) throw FieldError("no field \"" + it.key() + "\"");
        f->load(&v, it.value(), ctx);
    }
}

}  // namespace platform
