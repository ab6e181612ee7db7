/*
 * Carries a component through its lifecycle and passes timed work to the current engine. Enabling
 * runs OnEnable at once but only queues Start, which the engine runs in a later stage; only
 * started components enter its per-frame lists. Flags guard each step against repeats, and changes
 * that affect the lists mark them for rebuilding. Named actions are checked against the reflected
 * methods here, stored by the engine and called back through CallMethod.
 */
#include "platform/core/Component.h"

#include <typeindex>

#include "platform/core/Engine.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/log/Log.h"

namespace platform {

namespace {

std::string TypeName(const Component& c) {
    const TypeInfoBase* t = c.Type();
    return t ? t->name() : std::string("?");
}

std::string OwnerName(const SceneObject* o) { return o ? o->name() : std::string("?"); }

}  // namespace

Component::Component() = default;

// The engine keeps raw pointers in its start queue and update lists, so it must drop them before
// this memory goes.
Component::~Component() {
    if (Engine::HasCurrent()) Engine::Current().ForgetComponent(this);
}

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

// Reached when a type has no override: the first call sets the flag and the next rebuild skips
// this component. An override that calls this base version therefore stops being updated; the
// three below work alike.
void Component::Update() {
    noUpdate_ = true;
    Engine::Current().MarkUpdateListsDirty();
}
void Component::LateUpdate() {
    noLateUpdate_ = true;
    Engine::Current().MarkUpdateListsDirty();
}
void Component::FixedUpdate() {
    noFixedUpdate_ = true;
    Engine::Current().MarkUpdateListsDirty();
}
void Component::OnGUI(Gui&) {
    noGui_ = true;
    Engine::Current().MarkUpdateListsDirty();
}
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object only the flag changes, with no callback.
    if (!owner_ || !owner_->IsLive() || !owner_->activeInHierarchy()) return;
    if (enabled) DoEnable();
    else DoDisable();
    Engine::Current().MarkUpdateListsDirty();
}

void Component::DoAwake() {
    if (awoken_ || destroyed_) return;
    awoken_ = true;
    Awake();
}

void Component::DoEnable() {
    if (!enabled_ || enableCalled_ || destroyed_) return;
    // Set before the callback, so that an OnEnable which disables its own component still gets the
    // matching OnDisable.
    enableCalled_ = true;
    OnEnable();
    if (!started_) Engine::Current().QueueStart(this);
}

void Component::DoDisable() {
    if (!enableCalled_) return;
    enableCalled_ = false;
    OnDisable();
}

void Component::DoStart() {
    // Cleared before the checks, because QueueStart ignores a component still marked as queued.
    startQueued_ = false;
    if (started_ || destroyed_ || !isActiveAndEnabled()) return;
    started_ = true;
    Start();
}

bool Component::IsGoing() const { return destroyed_ || IsDestroying() || !owner_ || owner_->IsDestroying(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (IsGoing()) {
        Log::Warning("Routine not started: component " + TypeName(*this) + " on '" + OwnerName(owner_) +
                     "' is being destroyed");
        return {};
    }
    if (!owner_->activeInHierarchy()) {
        Log::Error("Routine not started: object '" + (owner_ ? owner_->name() : std::string("?")) + "' is inactive");
        return {};
    }
    return Engine::Current().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllRoutines() {
    if (Engine::HasCurrent()) Engine::Current().routines().StopAll(this);
}

// A rate of -1 means once, as the engine repeats only for rates above 0. With delay 2 and rate
// 0.5, a call at time 10 falls due at 12, 12.5, 13.
void Component::Invoke(const std::string& method, float seconds) { InvokeRepeating(method, seconds, -1); }

void Component::InvokeRepeating(const std::string& method, float seconds, float repeatRate) {
    const TypeInfoBase* type = Type();
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    // Methods that take an argument are refused too, since the delayed call has none to pass.
    if (!m || m->arg != ArgKind::None) {
        Log::Error("Trying to invoke method " + (type ? type->name() : std::string("?")) + "." + method +
                   ", which does not exist");
        return;
    }
    if (IsGoing()) {
        Log::Warning("Trying to invoke method " + TypeName(*this) + "." + method + " on '" + OwnerName(owner_) +
                     "', which is being destroyed");
        return;
    }
    Engine::Current().ScheduleInvoke(this, method, seconds, repeatRate);
}

bool Component::IsInvoking() const { return Engine::Current().IsInvoking(this, nullptr); }
bool Component::IsInvoking(const std::string& method) const { return Engine::Current().IsInvoking(this, &method); }
void Component::CancelInvoke() { Engine::Current().CancelInvoke(this, nullptr); }
void Component::CancelInvoke(const std::string& method) { Engine::Current().CancelInvoke(this, &method); }

bool Component::CallMethod(const std::string& method) {
    const TypeInfoBase* type = Type();
    const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m) return false;
    m->call(*this, MethodArg{});
    return true;
}

const TypeInfoBase* Component::Type() const {
    // Needs a fully constructed object: inside a base constructor typeid names that base, and a
    // type found then would stay cached. A failed lookup is tried again next time.
    if (!type_) type_ = TypeRegistry::Instance().Find(std::type_index(typeid(*this)));
    return type_;
}

}  // namespace platform
