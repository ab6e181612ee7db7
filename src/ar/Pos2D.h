#pragma once
// Places the AR scene's world-space menus at fixed shares of the screen when the scene starts.
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Camera.h"

class Pos2D : public platform::Component {
public:
    static void Describe(platform::TypeInfo<Pos2D>& t);

    platform::Ref<platform::Camera> cam;
    platform::Ref<platform::Transform> pbmenu, pInfo, pGlobe, pMenu1, pMInfo;

    void Start() override;
};
