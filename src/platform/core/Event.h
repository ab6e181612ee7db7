#pragma once
// Events (button clicks, value changes): listeners added in code, and persistent listeners
// from scene files that call a reflected method on a target object or component:
//
//   "onClick": [{"target": "/Canvas/Menu:btn_menu", "method": "animBtn"},
//               {"target": "/Canvas/Lib", "method": "bLibs", "arg": 3},
//               {"target": "/Canvas/Lib:btn_libs", "method": "bLibs", "arg": {"object": "/Canvas/Lib/Dino"}}]
//
// Persistent listeners run first, then code listeners in the order they were added.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/core/Reflection.h"

namespace platform {

// A listener read from a scene file.
struct PersistentCall {
    ObjectRef target;  // an object (the first component with the method) or a component
    std::string method;
    // A fixed argument; without one the event's own argument is passed (when the method takes one).
    std::optional<MethodArg> arg;
    ObjectRef objectArg;  // a fixed object argument ({"object": "/Path"})
    bool hasObjectArg = false;
};

namespace detail {

// True when `target` (an object or component) has the method: the check scene files get.
bool HasPersistentMethod(Object* target, const std::string& method);
// Calls the listener's method; a vanished target is skipped quietly.
void InvokePersistent(const PersistentCall& call, const MethodArg& eventArg);

template <class T>
MethodArg ToMethodArg(const T& v) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) return MethodArg(v);
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return MethodArg(static_cast<int>(v));
    else if constexpr (std::is_floating_point_v<D>) return MethodArg(static_cast<float>(v));
    else if constexpr (std::is_convertible_v<D, std::string>) return MethodArg(std::string(v));
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
        return MethodArg(static_cast<Object*>(v));
    else return MethodArg();
}

}  // namespace detail

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    // Lives until removed.
    ListenerId AddListener(Handler handler) { return Add(std::move(handler), nullptr, {}); }
    // Skipped, and dropped, once `owner` has been freed.
    ListenerId AddListener(const Object* owner, Handler handler) { return Add(std::move(handler), owner, {}); }
    // A method of an object: tied to the object's life when it is an engine object; removable by
    // the same pair.
    template <class T>
    ListenerId AddListener(T* owner, void (T::*method)(Args...)) {
        const Object* life = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) life = owner;
        return Add([owner, method](Args... a) { (owner->*method)(a...); }, life, KeyOf(owner, method));
    }
    void RemoveListener(ListenerId id) {
        for (auto& l : listeners_)
            if (l->id == id) l->removed = true;
        Compact();
    }
    template <class T>
    void RemoveListener(T* owner, void (T::*method)(Args...)) {
        const std::string key = KeyOf(owner, method);
        for (auto& l : listeners_)
            if (l->key == key) l->removed = true;
        Compact();
    }
    // Code listeners only; those of the scene file stay.
    void RemoveAllListeners() {
        for (auto& l : listeners_) l->removed = true;
        listeners_.clear();
    }

    void Invoke(Args... args) {
        MethodArg eventArg;
        if constexpr (sizeof...(Args) == 1) eventArg = (detail::ToMethodArg(args), ...);
        const auto persistent = persistent_;
        for (const auto& call : persistent) detail::InvokePersistent(*call, eventArg);
        const auto listeners = listeners_;  // listeners may add or remove others
        bool dropped = false;
        for (const auto& l : listeners) {
            if (l->removed) continue;
            if (l->owned && !Object::Resolve(l->owner)) {
                l->removed = dropped = true;
                continue;
            }
            l->fn(args...);
        }
        if (dropped) Compact();
    }

    // Code listeners still reachable (removed and orphaned ones are not counted).
    int listenerCount() const {
        int n = 0;
        for (const auto& l : listeners_)
            if (!l->removed && (!l->owned || Object::Resolve(l->owner))) ++n;
        return n;
    }
    int GetPersistentEventCount() const { return static_cast<int>(persistent_.size()); }
    const std::vector<std::shared_ptr<PersistentCall>>& persistentCalls() const { return persistent_; }
    void AddPersistentCall(PersistentCall call) { persistent_.push_back(std::make_shared<PersistentCall>(std::move(call))); }
    void SetPersistentCalls(std::vector<std::shared_ptr<PersistentCall>> calls) { persistent_ = std::move(calls); }

private:
    struct Listener {
        ListenerId id = 0;
        Handler fn;
        ObjectHandle owner;
        bool owned = false;
        std::string key;  // type and bytes of (object, member function), for removal by method
        bool removed = false;
    };

    template <class T, class M>
    static std::string KeyOf(T* owner, M method) {
        std::string key = typeid(M).name();
        key.append(reinterpret_cast<const char*>(&owner), sizeof(owner));
        key.append(reinterpret_cast<const char*>(&method), sizeof(method));
        return key;
    }

    ListenerId Add(Handler fn, const Object* owner, std::string key) {
        auto l = std::make_shared<Listener>();
        l->id = nextId_++;
        l->fn = std::move(fn);
        if (owner) {
            l->owner = owner->handle();
            l->owned = true;
        }
        l->key = std::move(key);
        listeners_.push_back(std::move(l));
        return listeners_.back()->id;
    }

    void Compact() {
        std::erase_if(listeners_, [](const std::shared_ptr<Listener>& l) { return l->removed; });
    }

    std::vector<std::shared_ptr<Listener>> listeners_;
    std::vector<std::shared_ptr<PersistentCall>> persistent_;
    ListenerId nextId_ = 1;
};

namespace detail {
nlohmann::json SavePersistentCalls(const std::vector<std::shared_ptr<PersistentCall>>& calls, SaveContext& ctx);
std::vector<std::shared_ptr<PersistentCall>> LoadPersistentCalls(const nlohmann::json& j, LoadContext& ctx);
}  // namespace detail

// Scene files: a list of {"target", "method", "arg"}; the code listeners are not saved.
template <class... Args>
struct FieldTraits<Event<Args...>> {
    static nlohmann::json Save(const Event<Args...>& e, SaveContext& ctx) {
        return detail::SavePersistentCalls(e.persistentCalls(), ctx);
    }
    static void Load(const nlohmann::json& j, Event<Args...>& e, LoadContext& ctx) {
        e.SetPersistentCalls(detail::LoadPersistentCalls(j, ctx));
    }
};

}  // namespace platform
