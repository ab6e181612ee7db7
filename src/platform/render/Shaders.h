#pragma once
// The renderer's shader programs and where their uniforms are. Internal to the renderer.
#include <string>

#include "platform/render/Gl.h"

namespace platform::render {

// Meshes: base colour × texture × vertex colour, lit by one directional light and ambient.
struct MeshProgram {
    GLuint id = 0;
    GLint mvp = -1, normalMatrix = -1, color = -1, tex = -1, lit = -1, lightDir = -1, lightColor = -1, ambient = -1,
          cutoff = -1, uvTransform = -1, emission = -1;
    GLuint bonesBlock = GL_INVALID_INDEX;  // skinned meshes: the block of bone matrices
};

// Bone matrices of one skinned draw (std140: mat4 per bone), bound at this point.
constexpr GLuint kBonesBinding = 0;
constexpr int kMaxShaderBones = 128;

// Quads of sprites, UI and glyphs: texture × vertex colour; glyph atlases read as alpha.
struct QuadProgram {
    GLuint id = 0;
    GLint mvp = -1, tex = -1, alphaOnly = -1, clip = -1;
};

// One pass of a separable Gaussian blur over a full-target triangle.
struct BlurProgram {
    GLuint id = 0;
    GLint tex = -1, step = -1;
};

// Surfaces that show the blurred picture behind them, tinted by their own colour and texture.
struct FrostProgram {
    GLuint id = 0;
    GLint mvp = -1, tex = -1, behind = -1, targetOrigin = -1, targetSize = -1, alphaOnly = -1;
};

// A texture copied onto the target, for presenting and the camera background.
struct Programs {
    MeshProgram mesh;
    MeshProgram skinned;  // the same surface, vertices moved by up to four bones
    QuadProgram quad;
    BlurProgram blur;
    FrostProgram frost;

    // Builds every program; false with the compiler's message in `error`.
    bool Build(std::string& error);
    void Release();
};

}  // namespace platform::render
