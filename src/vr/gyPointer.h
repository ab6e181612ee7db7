#pragma once
// The gaze pointer: a ray from the head camera along its view. Looking at a gaze button (a
// collider tagged "VRBTN") starts a dwell ("sebelumkena"); holding the gaze for delayDetik seconds
// completes it ("kena"); looking away first abandons it ("gajadikena"). After a completion the
// same button works again only once the gaze has left it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"

class gyPointer : public platform::Component {
public:
    static void Describe(platform::TypeInfo<gyPointer>& t);
    static constexpr float kReach = 500;
    static constexpr int kDefaultDelay = 2;

    platform::Ref<platform::Transform> cam;
    int delayDetik = 0;
    // The last ray and what it hit (for the scene dump).
    platform::Vector3 rayOrigin, rayDirection, hitPoint;
    std::string hitName;
    platform::Ref<platform::Collider> obj;

    void Update() override;
    void panggil();
    // The dwell time in seconds.
    float DwellSeconds() const { return static_cast<float>(delayDetik > 0 ? delayDetik : kDefaultDelay); }

private:
    static bool FlagOf(const std::string& buttonName);
    void Abandon();
};
