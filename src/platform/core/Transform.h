/*
 * Stores a local pose and offers it in local or world terms: the local accessors touch the fields
 * directly, while the world ones go through the parent chain. World values are computed at each
 * call, so there is no dirty flag to maintain and a local setter needs no notification. Hierarchy
 * calls forward to the owning scene object, which holds the actual parent and child links.
 */
#pragma once
// Position, rotation and scale of a scene object, local to its parent.
// Left-handed, Y up, degrees; Euler angles apply Z, then X, then Y.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace platform {

template <class T> class TypeInfo;

// Chooses the axes in which Translate and Rotate read their arguments.
enum class Space { World, Self };

class Transform : public Component {
public:
    static void Describe(TypeInfo<Transform>& t);

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p) { localPosition_ = p; }
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q) { localRotation_ = q.normalized(); }
    // Derived from the quaternion, so the angles read back may differ from those set while meaning
    // the same rotation: 370 degrees about an axis equals 10.
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { localRotation_ = Quaternion::Euler(e); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s) { localScale_ = s; }

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f)); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    // For an unrotated root at (5,0,0) with scale 2, the input (1,0,0) gives (7,0,0) as a point,
    // (1,0,0) as a direction and (2,0,0) as a vector: points take the full transform, directions
    // the rotation only, and vectors rotation and scale.
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulers, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up);

    // Hierarchy (lives on the scene object; these are the usual entry points).
    Transform* parent() const;
    // Keeps the world pose when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    // Returns null for an index outside 0 to childCount() - 1.
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    // Descendant by "a/b/c", inactive ones included; null when absent.
    Transform* Find(std::string_view path) const;
    // Returns this transform itself when it has no parent.
    Transform* root() const;
    bool IsChildOf(const Transform& other) const;
    void DetachChildren();

protected:
    friend class SceneObject;
    Vector3 localPosition_;
    // Expected to stay unit length, since rotation() multiplies these along the chain without
    // normalizing. Code that writes the field directly has to normalize the result, as the setters
    // taking a quaternion do.
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
};

}  // namespace platform
