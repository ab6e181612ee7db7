#pragma once
// Collects textured, coloured triangles (sprites, UI, glyphs) and draws them in as few calls as
// the texture changes allow. Internal to the renderer.
#include <cstdint>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Gl.h"
#include "platform/render/Shaders.h"

namespace platform::render {

struct QuadVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

class QuadBatch {
public:
    QuadBatch() = default;
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Draws later triangles with the quad program and this clip matrix (what was collected under
    // another matrix is drawn first).
    void Begin(const QuadProgram& program, const Matrix4x4& mvp);
    // Later triangles use this texture; `alphaOnly` reads its red channel as alpha (glyphs).
    void SetTexture(GLuint texture, bool alphaOnly = false);
    // Fragments with alpha at or below this are dropped (stencil shapes); 0 by default.
    void SetClip(float alpha);
    void Add(const QuadVertex* vertices, std::size_t count, const std::uint32_t* indices, std::size_t indexCount);
    // Two triangles: bottom-left, top-left, top-right, bottom-right.
    void AddQuad(const QuadVertex (&v)[4]);
    // Draws what was collected.
    void Flush();
    // Draws what was collected with the program already bound by the caller (its uniforms set).
    void FlushWithBoundProgram();
    bool empty() const { return indices_.empty(); }
    std::size_t drawCalls() const { return drawCalls_; }
    void ResetStats() { drawCalls_ = 0; }

private:
    void Upload();
    const QuadProgram* program_ = nullptr;
    Matrix4x4 mvp_;
    GLuint texture_ = 0;
    bool alphaOnly_ = false;
    float clip_ = 0;
    std::vector<QuadVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t drawCalls_ = 0;
};

}  // namespace platform::render
