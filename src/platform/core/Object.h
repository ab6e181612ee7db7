#pragma once
// Base of everything that lives in a scene: a name and a handle that weak references resolve.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class TypeInfoBase;

// Index + generation; a handle of a freed object never resolves again.
struct ObjectHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    bool operator==(const ObjectHandle&) const = default;
    explicit operator bool() const { return generation != 0; }
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }
    // True once Destroy was asked for (the object still exists until the frame ends).
    bool IsDestroying() const { return destroying_; }

    // The reflected type, when the type is registered.
    virtual const TypeInfoBase* Type() const { return nullptr; }

    // Resolves a handle; null when the object was freed.
    static Object* Resolve(ObjectHandle handle);

private:
    friend class Engine;
    friend class SceneObject;
    friend class Component;
    ObjectHandle handle_;
    bool destroying_ = false;
};

}  // namespace platform
