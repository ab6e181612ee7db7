#pragma once
// The look of a model made of several renderers (a glTF model is a tree of them), switched
// between its opaque materials and fading copies of them whose alpha the caller drives.
#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Renderer.h"

class ModelLook {
public:
    // Takes the renderers under `root` (inactive ones too) and their current materials. An
    // `opaque` material, when given, replaces them all; `fade`, when given, is the one
    // transparent material, otherwise each opaque material gets a transparent copy.
    void Capture(platform::SceneObject* root, std::shared_ptr<platform::Material> opaque,
                 std::shared_ptr<platform::Material> fade);
    void ShowOpaque();
    void ShowFading(float alpha);
    // Alpha of the fading materials (kept while opaque, applied when fading is shown).
    void SetAlpha(float alpha);
    float alpha() const { return alpha_; }
    bool fading() const { return fading_; }
    bool empty() const { return parts_.empty(); }

private:
    struct Part {
        platform::Ref<platform::Renderer> renderer;
        std::vector<std::shared_ptr<platform::Material>> opaque, fade;
    };
    std::vector<Part> parts_;
    float alpha_ = 1;
    bool fading_ = false;
};
