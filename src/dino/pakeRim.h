#pragma once
// Rim light: three quick middle-button releases swap the renderer's normal material for its
// rim-lit one and back.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"

class pakeRim : public platform::Component {
public:
    static void Describe(platform::TypeInfo<pakeRim>& t);

    platform::Ref<platform::Renderer> target;
    std::vector<std::shared_ptr<platform::Material>> matsNorm, matsRim;

    // 0.75 s passed without the next release: the count starts again.
    void tunggu();

    void Update() override;

private:
    int count_ = 0;
    bool rim_ = false;
};
