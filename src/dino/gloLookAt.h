#pragma once
// The library's globe: shows the marker of the current dinosaur and turns towards the rotation
// its entry hands over.
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/math/Quaternion.h"

class gloLookAt : public platform::Component {
public:
    static void Describe(platform::TypeInfo<gloLookAt>& t);

    platform::Quaternion lAPos;
    // Children: one marker per dinosaur, named by its key.
    platform::Ref<platform::Transform> pointRoot;
    std::string currentDisplayed;
    platform::Ref<platform::MeshRenderer> currentRendered;
    std::map<std::string, platform::Ref<platform::MeshRenderer>> vp;

    void Start() override;
    void Update() override;
};
