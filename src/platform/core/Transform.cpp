/*
 * World-space values are worked out on demand by walking up the parent chain, and world-space
 * setters convert their input back into the parent's space before storing it. Only local position,
 * rotation and scale are stored, so moving a parent moves its descendants with no update pass. The
 * hierarchy itself belongs to the scene objects, which the sibling, child and path calls delegate
 * to. SetParent is the involved one: it records the world pose and live state, moves ownership,
 * restores the pose, then runs activation or deactivation.
 */
#include "platform/core/Transform.h"

#include "platform/core/Engine.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/log/Log.h"

namespace platform {

// The property called "position" is bound to the local position, and likewise for rotation (as
// Euler angles) and scale, so reflected values are relative to the parent.
void Transform::Describe(TypeInfo<Transform>& t) {
    t.Property("position", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("rotation", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("scale", &Transform::localScale, &Transform::SetLocalScale);
}

Transform* Transform::parent() const {
    SceneObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

// The parent's matrix goes on the left, so a point passes through the local transform first and
// then through each ancestor up to the root. Nothing is cached, so the cost grows with depth.
Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (Transform* p = parent()) return p->localToWorldMatrix() * local;
    return local;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::position() const {
    if (Transform* p = parent()) return p->TransformPoint(localPosition_);
    return localPosition_;
}

// Under an unrotated, unscaled parent at (10,0,0), a world position of (12,0,0) is stored as
// (2,0,0).
void Transform::SetPosition(const Vector3& pos) {
    if (Transform* p = parent()) localPosition_ = p->InverseTransformPoint(pos);
    else localPosition_ = pos;
}

Quaternion Transform::rotation() const {
    if (Transform* p = parent()) return p->rotation() * localRotation_;
    return localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // Since world = parent * local, the local part is inverse(parent) * world. Normalizing stops
    // rounding errors from building up over repeated calls.
    if (Transform* p = parent()) localRotation_ = (Quaternion::Inverse(p->rotation()) * q).normalized();
    else localRotation_ = q.normalized();
}

// Multiplies scales component by component and ignores rotations, so it is exact only while no
// rotated child sits under a non-uniformly scaled ancestor.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent(); p; p = p->parent()) s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }

void Transform::Translate(const Vector3& delta, Space space) {
    // The delta is turned by the rotation but not scaled, so a step of 1 covers one world unit
    // whatever the object's scale.
    if (space == Space::Self) SetPosition(position() + TransformDirection(delta));
    else SetPosition(position() + delta);
}

void Transform::Rotate(const Vector3& eulers, Space space) {
    const Quaternion q = Quaternion::Euler(eulers);
    // Multiplying on the right turns about the object's own axes; the world branch multiplies on
    // the left to turn about the world axes.
    if (space == Space::Self) localRotation_ = (localRotation_ * q).normalized();
    else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    if (space == Space::Self) {
        localRotation_ = (localRotation_ * Quaternion::AngleAxis(angle, axis)).normalized();
    } else {
        SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
    }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Swings the offset from the pivot. With the pivot at the origin, (1,0,0) turned 180 degrees
    // about Y lands on (-1,0,0), and the next line turns the object by the same amount.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 dir = worldPosition - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

int Transform::childCount() const { return static_cast<int>(gameObject().children().size()); }

Transform* Transform::GetChild(int index) const {
    const auto& c = gameObject().children();
    if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
    return &c[index]->transform();
}

int Transform::GetSiblingIndex() const { return gameObject().SiblingIndex(); }
void Transform::SetSiblingIndex(int index) { gameObject().SetSiblingIndex(index); }
void Transform::SetAsFirstSibling() { gameObject().SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { gameObject().SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
    SceneObject* o = gameObject().FindChild(path);
    return o ? &o->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

// The walk starts at this transform, so it counts as a child of itself. SetParent relies on that
// to refuse making an object its own parent.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == &other) return true;
    return false;
}

// Takes index 0 each time because a successful SetParent removes that child from the list; a
// rising index would skip every second child.
void Transform::DetachChildren() {
    while (childCount() > 0) GetChild(0)->SetParent(nullptr, true);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    SceneObject& self = gameObject();
    if (newParent == parent()) return;
    // Moving an object below itself would create an ownership cycle cut off from the scene, so
    // this is checked before anything changes.
    if (newParent && newParent->IsChildOf(*this)) {
        Log::Error("Cannot parent '" + self.name() + "' under its own descendant '" + newParent->gameObject().name() + "'");
        return;
    }
    // The pose and state must be read before detaching, because afterwards parent() no longer
    // leads to the old chain.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasLive = self.IsLive();
    const bool wasActive = self.activeInHierarchy();

    // Holds the object between its old and new owner, keeping it alive while it belongs to
    // neither.
    std::unique_ptr<SceneObject> owned;
    Scene* homeScene = self.scene();
    if (SceneObject* old = self.parent()) owned = old->DetachChild(&self);
    else if (homeScene) owned = homeScene->RemoveRoot(&self);
    // An object with neither parent nor scene is owned by some outside holder, so there is nothing
    // to take over and it stays where it was.
    if (!owned) {
        Log::Error("Cannot re-parent '" + self.name() + "': it is not owned by a scene or an object");
        return;
    }
    if (newParent) {
        newParent->gameObject().AdoptChild(std::move(owned));
    } else {
        // A child of a detached tree has no scene of its own, so unparenting it puts it in the
        // active scene.
        Scene& target = homeScene ? *homeScene : Engine::Current().scenes().ActiveOrDefault();
        target.AddRoot(std::move(owned));
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3::one;
        // A world scale of 6 under a parent scale of 2 becomes a local 3. On an axis where the
        // parent scale is 0 no local value can restore the world scale, so the world value is
        // stored.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        localScale_ = Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                              safeDiv(worldScale.z, parentScale.z));
    }
    // Callbacks run last, after the pose is final, and only when the move changed whether the
    // object is both live and active. Moving between two active live parents triggers none.
    const bool isLive = self.IsLive();
    const bool isActive = self.activeInHierarchy();
    if (wasLive && isLive && wasActive && !isActive) self.DeactivateTree(true);
    else if (isLive && isActive && (!wasLive || !wasActive)) self.ActivateTree();
    else if (wasLive && !isLive && wasActive) self.DeactivateTree(true);
}

}  // namespace platform
