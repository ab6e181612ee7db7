#pragma once
// Pieces shared by the renderer's drawing files. Internal to the renderer.
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector4.h"
#include "platform/render/FrameRenderer.h"

namespace platform::render {

// Something a camera draws in the world.
struct FrameRenderer::Item {
    enum class Kind { Mesh, Sprite, Text } kind = Kind::Mesh;
    const Component* component = nullptr;
    const Mesh* mesh = nullptr;
    Matrix4x4 model;
    Vector3 center;
    int layer = 0;
    int sortingOrder = 0;
    std::vector<const Material*> materials;  // meshes; a null entry draws with the default material
    std::vector<Matrix4x4> bones;            // skinned meshes: bind space to the object's space
    std::size_t boneOffset = 0;              // where they are in this frame's bone buffer (bytes)
};

// One canvas being drawn.
struct FrameRenderer::CanvasDraw {
    const View* view = nullptr;
    Canvas* canvas = nullptr;
    Matrix4x4 mvp;
    bool worldSpace = false;
    bool pixelSnap = false;
    float pixelsPerUnit = 1;  // target pixels per canvas unit at the canvas (before element scale)
};

// How a material draws.
struct MaterialInfo {
    bool lit = true;
    bool transparent = false;
    bool blur = false;
    float blurAmount = 0;
    float cutoff = 0;      // alpha below this is dropped
    int cull = 2;          // 0 none, 1 front, 2 back
    Color color = Color::white;
    const Texture* texture = nullptr;
    Vector4 uvTransform{1, 1, 0, 0};  // tiling xy, offset zw
    Color emission = Color(0, 0, 0, 0);
};

// Reads a material's shader name and properties; null is the default (lit, white, opaque).
MaterialInfo ReadMaterial(const Material* material);

// The normal matrix (inverse transpose of the upper 3x3), column-major.
void NormalMatrix(const Matrix4x4& model, float out[9]);

// Screen-space pixel ortho: (0, 0) bottom left to (width, height).
Matrix4x4 PixelOrtho(float width, float height);

}  // namespace platform::render
