/*
 * Gathers vertices and indices in CPU memory and turns them into one indexed draw whenever the
 * state they share changes. Begin, SetTexture and SetClip compare the new value with the stored
 * one and flush before overwriting it, so pending triangles are drawn with the state they were
 * added under. Flush sets program, uniforms and texture, then hands over to FlushWithBoundProgram,
 * which uploads, draws and empties both lists.
 */
#include "platform/render/QuadBatch.h"

#include <algorithm>
#include <cstddef>

namespace platform::render {

QuadBatch::~QuadBatch() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
}

// The program is compared and kept by address, so it must stay alive while triangles are pending.
// Anything added before the first Begin is discarded by the flush here, because no program is set
// yet.
void QuadBatch::Begin(const QuadProgram& program, const Matrix4x4& mvp) {
    if (program_ == &program && std::equal(mvp.m, mvp.m + 16, mvp_.m)) return;
    Flush();
    program_ = &program;
    mvp_ = mvp;
}

void QuadBatch::SetTexture(GLuint texture, bool alphaOnly) {
    if (texture == texture_ && alphaOnly == alphaOnly_) return;
    Flush();
    texture_ = texture;
    alphaOnly_ = alphaOnly;
}

void QuadBatch::SetClip(float alpha) {
    if (alpha == clip_) return;
    Flush();
    clip_ = alpha;
}

void QuadBatch::Add(const QuadVertex* vertices, std::size_t count, const std::uint32_t* indices, std::size_t indexCount) {
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    // Callers number indices from their own first vertex. With 4 vertices already stored, a quad's
    // 0, 1, 2, 0, 2, 3 becomes 4, 5, 6, 4, 6, 7.
    for (std::size_t i = 0; i < indexCount; ++i) indices_.push_back(base + indices[i]);
}

void QuadBatch::AddQuad(const QuadVertex (&v)[4]) {
    static constexpr std::uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    Add(v, 4, kIndices, 6);
}

void QuadBatch::Upload() {
    // GL objects are made at the first upload, so constructing a batch needs no GL context.
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        constexpr GLsizei stride = sizeof(QuadVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, x)));
        glDisableVertexAttribArray(1);
        glVertexAttrib3f(1, 0, 0, 0);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, u)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(QuadVertex, r)));
    }
    // The element buffer binding belongs to the bound vertex array, so the array has to be bound
    // before the index buffer.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(QuadVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
}

void QuadBatch::Flush() {
    if (indices_.empty() || !program_) {
        vertices_.clear();
        indices_.clear();
        return;
    }
    glUseProgram(program_->id);
    glUniformMatrix4fv(program_->mvp, 1, GL_FALSE, mvp_.data());
    glUniform1i(program_->tex, 0);
    glUniform1i(program_->alphaOnly, alphaOnly_ ? 1 : 0);
    glUniform1f(program_->clip, clip_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    FlushWithBoundProgram();
}

void QuadBatch::FlushWithBoundProgram() {
    if (!indices_.empty()) {
        Upload();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
        ++drawCalls_;
    }
    vertices_.clear();
    indices_.clear();
}

}  // namespace platform::render
