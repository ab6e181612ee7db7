#pragma once
// Behaviour attached to a scene object. Subclasses override the lifecycle calls they need;
// the engine calls them in the order the frame loop fixes (see Engine.h).
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class Collider;
class Gui;

class Component : public Object {
public:
    Component();
    ~Component() override;

    SceneObject& gameObject() const { return *owner_; }
    const std::string& name() const;
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Routines die with the component, and when its object is deactivated. Starting one (or a
    // delayed action) on a component that is being destroyed is refused with a warning.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Named delayed actions, resolved through the reflected methods of the type.
    // They survive deactivation and die with the component.
    void Invoke(const std::string& method, float seconds);
    void InvokeRepeating(const std::string& method, float seconds, float repeatRate);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& method) const;
    void CancelInvoke();
    void CancelInvoke(const std::string& method);

    // Calls a reflected method without arguments by name; false when there is none.
    bool CallMethod(const std::string& method);

    const TypeInfoBase* Type() const override;

    // Lifecycle (public so that the engine and tests can reach them; override as needed).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions only tell the engine to leave this type out of the per-frame lists.
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnGUI(Gui& gui);
    // Press on the object's collider, drag off it, release (sent to the object pressed).
    virtual void OnPress() {}
    virtual void OnDragOff() {}
    virtual void OnRelease() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnApplicationQuit() {}

    // Immediate-mode drawing order; lower draws later (on top).
    int guiDepth = 0;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class SceneFile;
    void DoAwake();
    void DoEnable();
    void DoDisable();
    void DoStart();
    bool IsGoing() const;  // destroyed, or asked to be, or on an object that is

    // Read every frame: kept together, next to the object header.
    bool enabled_ = true;
    bool started_ = false;
    bool destroyed_ = false;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool startQueued_ = false;
    bool noUpdate_ = false, noLateUpdate_ = false, noFixedUpdate_ = false, noGui_ = false;
    SceneObject* owner_ = nullptr;
    mutable const TypeInfoBase* type_ = nullptr;
};

}  // namespace platform

#include "platform/core/SceneObject.h"
