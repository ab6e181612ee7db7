/*
 * Keeps GL objects for engine assets in maps keyed by the asset's address, each entry with the
 * handle and version it was made from. A lookup (TextureId, Target, MeshBuffers) drops an entry
 * whose handle no longer matches, rebuilds one whose version differs and otherwise returns what is
 * there. Init makes the white fallback texture and comes before the first lookup; Collect removes
 * entries of destroyed assets. GL calls run throughout, the destructor included, so the context
 * must be current, and lookups may change texture, buffer and framebuffer bindings.
 */
#include "platform/render/GpuCache.h"

#include <algorithm>
#include <vector>

#include "platform/graphics/Mesh.h"
#include "platform/graphics/Texture.h"

namespace platform::render {
namespace {

constexpr int kMaxTargetSide = 8192;

// Resets the names to 0 after deleting, so a second call does nothing and MeshBuffers would
// generate new objects.
void ReleaseMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
}

// The key may point to freed memory, so it is compared and not dereferenced. If a new object sits
// at the same address, the old handle still does not resolve to it and the entry counts as gone.
bool IsGone(const Object* key, ObjectHandle handle) { return Object::Resolve(handle) != key; }

}  // namespace

// Sizes are clamped to 1..8192 before the comparison, so a request for 10000 matches an existing
// 8192 target. A target of the same size keeps its contents; a new size starts from fresh storage,
// cleared to opaque black. Framebuffer 0 is bound after a rebuild.
bool RenderTarget::Resize(int w, int h, bool linear) {
    w = std::clamp(w, 1, kMaxTargetSide);
    h = std::clamp(h, 1, kMaxTargetSide);
    if (fbo && w == width && h == height) return true;
    Release();
    width = w;
    height = h;
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        // glClear obeys the scissor test and the write masks, so state left over from earlier
        // drawing is reset first; otherwise parts of the new buffers could stay undefined.
        glViewport(0, 0, w, h);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(0, 0, 0, 1);
        glClearDepthf(1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Frees the partly built objects and zeroes the size, so the next Resize tries again from
    // scratch.
    if (!ok) Release();
    return ok;
}

void RenderTarget::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteTextures(1, &color);
    if (depthStencil) glDeleteRenderbuffers(1, &depthStencil);
    fbo = color = depthStencil = 0;
    width = height = 0;
}

GpuCache::GpuCache() = default;

void GpuCache::Init() {
    if (white_) return;
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // The default minifying filter expects mipmaps; with this single level the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() { Release(); }

// The texture must be a Texture2D with at least width * height * 4 bytes of data: TextureId checks
// this before calling, and nothing is checked here.
void GpuCache::Upload(const platform::Texture& texture, TextureEntry& e) {
    const auto* t2d = dynamic_cast<const Texture2D*>(&texture);
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const int w = t2d->width(), h = t2d->height();
    const bool mipmaps = texture.filterMode == FilterMode::Trilinear;
    const void* data = t2d->rawData().data();
    // Same size and same use of mipmaps: the storage is reused and just its pixels are replaced.
    // Otherwise level 0 is allocated anew.
    if (w == e.width && h == e.height && mipmaps == e.mipmaps) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
    // After the upload, since the smaller levels are computed from level 0.
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    const GLint mag = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Without trilinear filtering no smaller levels are generated, so the minifying filter must
    // not ask for them.
    const GLint min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
    const GLint wrap = texture.wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    e.width = w;
    e.height = h;
    e.mipmaps = mipmaps;
    e.version = texture.version();
}

// A render texture gives the colour texture of its target, made on demand. White stands in for
// null, for a target that cannot be made, for other texture types and for a Texture2D without a
// usable size or enough data.
GLuint GpuCache::TextureId(const Texture* texture) {
    if (!texture) return white_;
    if (const auto* rt = dynamic_cast<const RenderTexture*>(texture)) {
        RenderTarget* target = Target(*rt);
        return target ? target->color : white_;
    }
    const auto* t2d = dynamic_cast<const Texture2D*>(texture);
    // The upload reads four bytes per pixel: 16 x 16 needs 1024 bytes, and a shorter array would
    // be read past its end.
    if (!t2d || t2d->width() <= 0 || t2d->height() <= 0 ||
        t2d->rawData().size() < static_cast<std::size_t>(t2d->width()) * t2d->height() * 4)
        return white_;
    auto [it, fresh] = textures_.try_emplace(texture);
    TextureEntry& e = it->second;
    // The address is known but the handle differs: a new asset took the place of a destroyed one.
    // Its version could equal the old one, so the version test alone might show the old picture.
    if (!fresh && e.handle != texture->handle()) {
        if (e.id) glDeleteTextures(1, &e.id);
        e = TextureEntry{};
    }
    e.handle = texture->handle();
    if (!e.id || e.version != texture->version()) Upload(*texture, e);
    return e.id;
}

// The pointer stays valid while other targets are added, until this entry is erased by Collect,
// Release or a failed Resize.
RenderTarget* GpuCache::Target(const RenderTexture& texture) {
    auto [it, fresh] = targets_.try_emplace(&texture);
    TargetEntry& e = it->second;
    if (!fresh && e.handle != texture.handle()) {
        e.target.Release();
        e = TargetEntry{};
    }
    e.handle = texture.handle();
    // For a side above 8192 the sizes differ on each call, as the target holds the clamped one;
    // Resize then returns early and keeps the target.
    if (!e.target.fbo || e.version != texture.version() || e.target.width != texture.width() ||
        e.target.height != texture.height()) {
        if (!e.target.Resize(texture.width(), texture.height(), texture.filterMode != FilterMode::Point)) {
            // Resize has already freed the GL objects, so dropping the entry leaks nothing, and
            // the next call tries again.
            targets_.erase(it);
            return nullptr;
        }
        e.version = texture.version();
    }
    return &e.target;
}

// Rebuilds the buffers in full when the version changed, under the same GL names. The pointer
// stays valid until Collect or Release drops the entry.
const GpuMesh* GpuCache::MeshBuffers(const Mesh& mesh) {
    if (mesh.triangles().empty() || mesh.vertices().empty()) return nullptr;
    auto [it, fresh] = meshes_.try_emplace(&mesh);
    MeshEntry& e = it->second;
    if (!fresh && e.handle != mesh.handle()) {
        ReleaseMesh(e.gpu);
        e = MeshEntry{};
    }
    e.handle = mesh.handle();
    if (e.gpu.vao && e.version == mesh.version()) return &e.gpu;

    const auto& v = mesh.vertices();
    const auto& n = mesh.normals();
    const auto& uv = mesh.uv();
    const auto& c = mesh.colors();
    const auto& bw = mesh.boneWeights();
    // Needs weights for each vertex and at least one bind pose: 100 vertices with 99 weights are
    // drawn as an unskinned mesh.
    const bool skinned = !bw.empty() && bw.size() == v.size() && !mesh.bindposes().empty();
    // 3 position + 3 normal + 2 uv + 4 colour = 12; 4 joints + 4 weights make it 20, so a vertex
    // takes 48 or 80 bytes.
    const std::size_t floats = skinned ? 20 : 12;
    const int boneCount = static_cast<int>(mesh.bindposes().size());
    std::vector<float> data;
    data.reserve(v.size() * floats);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Optional arrays may be shorter than the vertices; the rest gets a zero normal, zero uv
        // and white, which keeps the stride the same.
        const Vector3 ni = i < n.size() ? n[i] : Vector3::zero;
        const Vector2 ti = i < uv.size() ? uv[i] : Vector2::zero;
        const Color ci = i < c.size() ? c[i] : Color::white;
        data.insert(data.end(), {v[i].x, v[i].y, v[i].z, ni.x, ni.y, ni.z, ti.x, ti.y, ci.r, ci.g, ci.b, ci.a});
        if (!skinned) continue;
        // An index outside the bones counts for nothing (the shader never reads past them).
        float joints[4], weights[4];
        for (std::size_t k = 0; k < 4; ++k) {
            const int b = bw[i].boneIndex[k];
            // With 3 bones, index 5 at weight 0.4 becomes joint 0 at weight 0. The remaining
            // weights are not scaled up to make good the loss.
            const bool ok = b >= 0 && b < boneCount && bw[i].weight[k] > 0;
            joints[k] = ok ? static_cast<float>(b) : 0.f;
            weights[k] = ok ? bw[i].weight[k] : 0.f;
        }
        data.insert(data.end(), {joints[0], joints[1], joints[2], joints[3], weights[0], weights[1], weights[2], weights[3]});
    }
    std::vector<GLuint> indices(mesh.triangles().begin(), mesh.triangles().end());
    if (!e.gpu.vao) {
        glGenVertexArrays(1, &e.gpu.vao);
        glGenBuffers(1, &e.gpu.vbo);
        glGenBuffers(1, &e.gpu.ibo);
    }
    // Bound first, because the index buffer binding and the attribute setup below are recorded in
    // the vertex array. Each attribute also takes the vertex buffer bound at the time of its call.
    glBindVertexArray(e.gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, e.gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = static_cast<GLsizei>(floats * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // Offsets follow the order the floats were appended in: normal at 3, uv at 6, colour at 8,
    // joints at 12, weights at 16. They have to change together with the insert calls above.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    if (skinned) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12 * sizeof(float)));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16 * sizeof(float)));
    } else {
        // The vertex array is reused, so a mesh that was skinned before may still have these on,
        // with offsets that no longer fit the data.
        glDisableVertexAttribArray(4);
        glDisableVertexAttribArray(5);
    }
    // Unbound, so that a later index buffer binding does not end up in this mesh's vertex array.
    glBindVertexArray(0);
    e.gpu.skinned = skinned;
    e.gpu.indexCount = static_cast<GLsizei>(indices.size());
    // Stored after the upload; from here on the early return above applies until the mesh changes.
    e.version = mesh.version();
    return &e.gpu;
}

// Looks at handles alone, so an asset that still exists keeps its GL copy even when it is not
// drawn.
void GpuCache::Collect() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (IsGone(it->first, it->second.handle)) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (IsGone(it->first, it->second.handle)) {
            it->second.target.Release();
            it = targets_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (IsGone(it->first, it->second.handle)) {
            ReleaseMesh(it->second.gpu);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// Empties the maps and zeroes white_, so the destructor may run after an explicit call, and Init
// can make the white texture again. Pointers and texture names handed out before are invalid
// afterwards.
void GpuCache::Release() {
    for (auto& [k, e] : textures_)
        if (e.id) glDeleteTextures(1, &e.id);
    for (auto& [k, e] : targets_) e.target.Release();
    for (auto& [k, e] : meshes_) ReleaseMesh(e.gpu);
    textures_.clear();
    targets_.clear();
    meshes_.clear();
    if (white_) glDeleteTextures(1, &white_);
    white_ = 0;
}

}  // namespace platform::render
