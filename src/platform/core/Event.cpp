/*
 * Connects the listeners of a scene file to reflected methods, both when an event fires and when
 * the file is read or written. A call holds its method as a name, so the overload is looked up
 * anew on each invocation from the kind of argument at hand. Loading validates the JSON at once
 * but defers object references until the file's objects exist; the check handed over for the
 * target uses the same lookup as an invocation. Saving writes the same target, method and arg keys
 * that loading accepts.
 */
#include "platform/core/Event.h"

#include <climits>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

namespace platform::detail {
namespace {

// The case numbers are positions in MethodArg's list of alternatives, so reordering that list
// means changing them here too. Position 0, a default-constructed argument, falls through to None.
ArgKind KindOf(const MethodArg& arg) {
    switch (arg.index()) {
        case 1: return ArgKind::Bool;
        case 2: return ArgKind::Int;
        case 3: return ArgKind::Float;
        case 4: return ArgKind::String;
        case 5: return ArgKind::Object;
        default: return ArgKind::None;
    }
}

// Overloads share a name (bLibs(int), bLibs(object)): the one whose argument matches wins,
// derived types before their bases.
const MethodInfo* PickMethod(const TypeInfoBase* type, const std::string& name, ArgKind wanted) {
    if (!type) return nullptr;
    const auto all = type->Methods();
    const MethodInfo* first = nullptr;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->name != name) continue;
        if ((*it)->arg == wanted) return *it;
        // Fallback when no overload takes the wanted kind: with only bLibs(int) present, a string
        // argument still yields bLibs(int).
        if (!first) first = *it;
    }
    return first;
}

// Either method is set together with the object that has it, or setActive is set with a
// SceneObject; when nothing was found, the defaults remain.
struct Target {
    Object* object = nullptr;
    const MethodInfo* method = nullptr;
    bool setActive = false;  // the object's own SetActive(bool)
};

Target FindTarget(Object* o, const std::string& method, ArgKind wanted) {
    Target t;
    if (!o) return t;
    if (auto* so = dynamic_cast<SceneObject*>(o)) {
        // The first component with the name wins, even if a later one has an overload that matches
        // the wanted kind exactly.
        for (const auto& c : so->components()) {
            if (const MethodInfo* m = PickMethod(c->Type(), method, wanted)) {
                t.object = c.get();
                t.method = m;
                return t;
            }
        }
        // Reached only when no component has a method of this name, so a component's own SetActive
        // takes precedence.
        if (method == "SetActive") {
            t.object = so;
            t.setActive = true;
        }
        return t;
    }
    if (const MethodInfo* m = PickMethod(o->Type(), method, wanted)) {
        t.object = o;
        t.method = m;
    }
    return t;
}

}  // namespace

bool HasPersistentMethod(Object* target, const std::string& method) {
    // None is enough here because PickMethod falls back to any overload of the name: the answer
    // says that the method exists, not that an argument fits. A null target gives false.
    const Target t = FindTarget(target, method, ArgKind::None);
    return t.method || t.setActive;
}

void InvokePersistent(const PersistentCall& call, const MethodArg& eventArg) {
    Object* o = call.target.get();
    if (!o) return;
    // A fixed object comes first, then a fixed value, then the event's own argument. The flag is
    // tested rather than the reference, so an object argument that resolves to null is still
    // passed as null and does not give way to the event's argument.
    const MethodArg arg = call.hasObjectArg ? MethodArg(call.objectArg.get()) : call.arg ? *call.arg : eventArg;
    const Target t = FindTarget(o, call.method, KindOf(arg));
    if (t.setActive) {
        static_cast<SceneObject*>(t.object)->SetActive(ConvertArg<bool>(arg));
    } else if (t.method) {
        t.method->call(*t.object, arg);
    } else {
        Log::Error("Event listener: no method \"" + call.method + "\" on its target");
    }
}

nlohmann::json SavePersistentCalls(const std::vector<std::shared_ptr<PersistentCall>>& calls, SaveContext& ctx) {
    auto refText = [&ctx](Object* o) -> nlohmann::json {
        if (!o || !ctx.referenceText) return nullptr;
        std::string text = ctx.referenceText(o);
        // An empty text means the object is outside what is saved, so it is written as null, which
        // loading accepts.
        return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
    };
    nlohmann::json out = nlohmann::json::array();
    for (const auto& call : calls) {
        nlohmann::json c = nlohmann::json::object();
        c["target"] = refText(call->target.get());
        c["method"] = call->method;
        if (call->hasObjectArg) {
            // The wrapper is written even around null, so that loading sets hasObjectArg again.
            c["arg"] = {{"object", refText(call->objectArg.get())}};
        } else if (call->arg) {
            std::visit(
                [&c](const auto& v) {
                    using V = std::decay_t<decltype(v)>;
                    // Alternatives without a plain JSON form leave "arg" out.
                    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                                  std::is_same_v<V, std::string>)
                        c["arg"] = v;
                },
                *call->arg);
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<std::shared_ptr<PersistentCall>> LoadPersistentCalls(const nlohmann::json& j, LoadContext& ctx) {
    std::vector<std::shared_ptr<PersistentCall>> out;
    if (j.is_null()) return out;
    if (!j.is_array()) ThrowFieldError("a list of listeners [{\"target\": \"/Path:Type\", \"method\": \"name\"}]", j);
    for (std::size_t i = 0; i < j.size(); ++i) {
        FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        const nlohmann::json& e = j[i];
        if (!e.is_object()) ThrowFieldError("a listener {\"target\": \"/Path:Type\", \"method\": \"name\"}", e);
        // Unknown keys are errors, so a misspelt "arg" is reported instead of being silently
        // dropped.
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "target" && it.key() != "method" && it.key() != "arg")
                throw FieldError("unknown key \"" + it.key() + "\" (a listener has target, method and arg)");
        if (!e.contains("method") || !e["method"].is_string() || e["method"].get<std::string>().empty())
            throw FieldError("a listener needs a \"method\" name");
        if (!e.contains("target")) throw FieldError("a listener needs a \"target\" (an object path, or null)");
        auto call = std::make_shared<PersistentCall>();
        call->method = e["method"].get<std::string>();
        if (e.contains("arg")) {
            FieldScope argScope(ctx, "arg");
            const nlohmann::json& a = e["arg"];
            if (a.is_boolean()) {
                call->arg = MethodArg(a.get<bool>());
            } else if (a.is_number_integer()) {
                const long long v = a.get<long long>();
                // Checked before narrowing: 3000000000 fits a long long but exceeds INT_MAX
                // (2147483647), so it is rejected rather than wrapped.
                if (v < INT_MIN || v > INT_MAX) ThrowFieldError("a 32-bit integer", a);
                call->arg = MethodArg(static_cast<int>(v));
            } else if (a.is_number()) {
                call->arg = MethodArg(a.get<float>());
            } else if (a.is_string()) {
                call->arg = MethodArg(a.get<std::string>());
            } else if (a.is_object() && a.size() == 1 && a.contains("object") &&
                       (a["object"].is_string() || a["object"].is_null())) {
                // Set even for {"object": null}, which passes null; a plain "arg": null sets
                // nothing, and the event's own argument is used.
                call->hasObjectArg = true;
                if (a["object"].is_string()) {
                    ctx.DeferReference(
                        a["object"].get<std::string>(), [call](Object* o) { call->objectArg = ObjectRef(o); },
                        [](Object*) { return true; }, true);
                }
            } else if (!a.is_null()) {
                ThrowFieldError("a boolean, number, string or {\"object\": \"/Path\"}", a);
            }
        }
        const nlohmann::json& target = e["target"];
        if (target.is_string()) {
            FieldScope targetScope(ctx, "target");
            // Both callbacks share ownership of the call, so it stays alive until the reference is
            // resolved. Its method name was filled in above, ready for the check that the target
            // has it.
            ctx.DeferReference(
                target.get<std::string>(), [call](Object* o) { call->target = ObjectRef(o); },
                [call](Object* o) { return HasPersistentMethod(o, call->method); }, false);
        } else if (!target.is_null()) {
            ThrowFieldError("an object path (\"/Path\" or \"/Path:Type\") or null", target);
        }
        out.push_back(std::move(call));
    }
    return out;
}

}  // namespace platform::detail
