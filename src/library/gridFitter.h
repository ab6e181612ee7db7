#pragma once
// Sizes the cells of a grid layout so that cSize of them fill the panel along each axis. The
// panel is measured once; a change of cSize applies at the end of the next frame.
#include "platform/core/Component.h"
#include "platform/core/MathFields.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vector2.h"

class gridFitter : public platform::Component {
public:
    static void Describe(platform::TypeInfo<gridFitter>& t);

    platform::Vector2 pSize;
    platform::Vector2 cSize{1, 1};
    platform::Vector2 newSize;

    void Start() override;
    void LateUpdate() override;

private:
    void Apply();
};
