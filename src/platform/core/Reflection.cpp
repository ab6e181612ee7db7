/*
 * Walks the type descriptions that the templates in the header build, and holds the registry's
 * parts that need no template. Lookups follow base_ from the most derived type upwards, while
 * listings recurse to the root first. The rest serves loading: it names the place of a field,
 * queues references to be resolved later, and words the error for a bad value.
 */
#include "platform/core/Reflection.h"

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform {

nlohmann::json FieldInfo::Save(const Object& o, SaveContext& ctx) const {
    // FromObject() takes a mutable pointer, hence the cast; save receives the result as const
    // void* and does not write through it.
    return save(owner->FromObject(const_cast<Object*>(&o)), ctx);
}

void FieldInfo::Load(Object& o, const nlohmann::json& j, LoadContext& ctx) const {
    load(owner->FromObject(&o), j, ctx);
}

// A type counts as its own kind. Comparing pointers is enough because the registry keeps one info
// per C++ type.
bool TypeInfoBase::IsA(const TypeInfoBase* other) const {
    for (const TypeInfoBase* t = this; t; t = t->base_)
        if (t == other) return true;
    return false;
}

std::vector<const FieldInfo*> TypeInfoBase::Fields() const {
    std::vector<const FieldInfo*> out;
    if (base_) out = base_->Fields();
    // The pointers aim into the fields_ vector, so they hold only while no further field is added
    // to that type.
    for (const auto& f : fields_) out.push_back(&f);
    return out;
}

// The most derived declaration wins: a field that repeats a base field's name hides it here,
// though Fields() lists both.
const FieldInfo* TypeInfoBase::FindField(std::string_view name) const {
    for (const TypeInfoBase* t = this; t; t = t->base_)
        for (const auto& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* TypeInfoBase::FindMethod(std::string_view name) const {
    for (const TypeInfoBase* t = this; t; t = t->base_)
        for (const auto& m : t->methods_)
            if (m.name == name) return &m;
    return nullptr;
}

std::vector<const MethodInfo*> TypeInfoBase::Methods() const {
    std::vector<const MethodInfo*> out;
    if (base_) out = base_->Methods();
    for (const auto& m : methods_) out.push_back(&m);
    return out;
}

std::unique_ptr<Component> TypeInfoBase::Create() const {
    if (!factory_) return nullptr;
    auto c = factory_();
    return c;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    // The core's own type; every other module registers its types from its list.
    static const bool core = (registry.Register<Transform>("Transform"), true);
    (void)core;
    return registry;
}

void TypeRegistry::Rename(TypeInfoBase* info, const std::string& name) {
    for (auto it = byName_.begin(); it != byName_.end(); ++it) {
        if (it->second.get() == info) {
            // Ownership is moved out before erase(), which would otherwise destroy the info. The
            // object keeps its address, so the raw pointers in byIndex_ and in derived types'
            // base_ stay good.
            auto owned = std::move(it->second);
            byName_.erase(it);
            owned->name_ = name;
            byName_[name] = std::move(owned);
            return;
        }
    }
}

const TypeInfoBase* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    // Keys starting with '#' belong to types registered without a name; they can be found by
    // type_index only.
    return it == byName_.end() || name.empty() || name[0] == '#' ? nullptr : it->second.get();
}

const TypeInfoBase* TypeRegistry::Find(std::type_index index) const {
    auto it = byIndex_.find(index);
    return it == byIndex_.end() ? nullptr : it->second;
}

std::vector<const TypeInfoBase*> TypeRegistry::All() const {
    std::vector<const TypeInfoBase*> out;
    for (const auto& [name, info] : byName_)
        if (!name.empty() && name[0] != '#') out.push_back(info.get());
    return out;
}

std::string LoadContext::Where() const {
    std::string s;
    for (const auto& f : fieldPath) {
        // The parts "items", "[2]", "color" give "items[2].color".
        if (!s.empty() && f[0] != '[') s += '.';
        s += f;
    }
    return s;
}

void LoadContext::DeferReference(std::string text, std::function<void(Object*)> assign,
                                 std::function<bool(Object*)> accepts, bool wantsObject) {
    // Where() is turned into text now, so the entry keeps its place after fieldPath has moved on.
    pending.push_back(PendingRef{std::move(text), objectPath, Where(), std::move(assign), std::move(accepts), wantsObject});
}

namespace {

// The start of a value as compact JSON, written only as far as it is shown: a value nested
// deeper than the stack allows is cut, not walked whole.
void Preview(const nlohmann::json& j, std::string& out, int depth) {
    // One more than the 60 characters ThrowFieldError() shows, so a preview that stopped early is
    // always long enough to be cut there.
    constexpr std::size_t kEnough = 61;
    if (out.size() >= kEnough) return;
    if (!j.is_structured()) {
        out += j.dump();
        return;
    }
    const bool array = j.is_array();
    out += array ? '[' : '{';
    if (depth >= 16) {
        out += "...";
    } else {
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() < kEnough; ++it) {
            if (!first) out += ',';
            first = false;
            if (!array) out += nlohmann::json(it.key()).dump() + ':';
            Preview(it.value(), out, depth + 1);
        }
    }
    out += array ? ']' : '}';
}

}  // namespace

void ThrowFieldError(const std::string& expected, const nlohmann::json& got) {
    std::string text;
    Preview(got, text, 0);
    // 60 characters pass unchanged; 61 become 57 plus the dots, 60 again.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    throw FieldError("expected " + expected + ", got " + text);
}

}  // namespace platform
