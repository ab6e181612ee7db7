#pragma once
// Base of components that exist once and make themselves on first use, from the object template
// Config::RESOURCE_PREFAB_PATH() + the class name (content/Resources/!TesselKit/Prefab/<Class>.prefab).
//
//   class TransitionController : public TesselKit::MonoSingleton<TransitionController> { ... };
//   TransitionController::Instance()->LoadSceneAsync(2);
//
// A second copy (one a newly loaded scene brings along) destroys its object when it is created.
// Unless destroyOnLoad is set, the object survives scene loads. Derived types do their own set-up
// in SingletonAwake, which only the kept copy runs.
#include <functional>
#include <string>

#include "foundation/Config.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/log/Log.h"

namespace TesselKit {

template <class T>
class MonoSingleton : public platform::Component {
public:
    using Callback = std::function<void()>;

    static void Describe(platform::TypeInfo<MonoSingleton>& t) { t.Field("destroyOnLoad", &MonoSingleton::destroyOnLoad); }

    bool destroyOnLoad = false;

    // The one instance; made from its template when there is none. When the template is missing
    // or broken, an error is logged and a bare object with the component stands in.
    static T* Instance() {
        if (T* existing = instance.get()) return existing;
        CreateFromTemplate();
        return instance.get();
    }
    static bool HasInstance() { return static_cast<bool>(instance); }

    // The template's name: the class name as registered, without a namespace.
    static std::string ClassName() {
        const platform::TypeInfoBase* info = platform::TypeRegistry::Instance().Find<T>();
        std::string name = info ? info->name() : std::string();
        if (auto dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
        return name;
    }

    void Awake() override {
        if (instance && instance.get() != static_cast<T*>(this)) {
            duplicate_ = true;
            platform::Destroy(&gameObject());
            return;
        }
        instance = static_cast<T*>(this);
        if (!destroyOnLoad) platform::DontDestroyOnLoad(&gameObject());
        SingletonAwake();
    }

protected:
    virtual void SingletonAwake() {}
    // True for a second copy that is going away.
    bool isDuplicate() const { return duplicate_; }

    static inline platform::Ref<T> instance;

private:
    static void CreateFromTemplate() {
        const std::string name = ClassName();
        const std::string path = Config::RESOURCE_PREFAB_PATH() + name;
        if (auto tmpl = platform::Resources::Load<platform::Template>(path)) {
            if (platform::SceneObject* obj = platform::Instantiate(tmpl)) {
                // An inactive template root has not run Awake: take the component all the same.
                if (!instance)
                    if (T* t = obj->GetComponentInChildren<T>(true)) instance = t;
            }
        }
        if (instance) return;
        platform::Log::Error("No usable object template " + path + " for " + name + "; using a bare object");
        platform::SceneObject* obj = platform::SceneObject::Create(name);
        T* t = obj->AddComponent<T>();
        if (!instance) instance = t;
    }

    bool duplicate_ = false;
};

}  // namespace TesselKit
