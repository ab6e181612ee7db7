#pragma once
// GL copies of textures, render textures and meshes, kept while their assets live and refreshed
// when an asset's version changes. Internal to the renderer.
#include <cstdint>
#include <unordered_map>

#include "platform/core/Object.h"
#include "platform/render/Gl.h"

namespace platform {
class Mesh;
class Texture;
class RenderTexture;
}

namespace platform::render {

// A framebuffer with a colour texture and a depth + stencil buffer.
struct RenderTarget {
    GLuint fbo = 0, color = 0, depthStencil = 0;
    int width = 0, height = 0;
    // (Re)creates it at the size; false when the framebuffer is incomplete.
    bool Resize(int width, int height, bool linear = true);
    void Release();
};

// Interleaved position, normal, uv, colour (and, for skinned meshes, four bone indices and
// weights); 32-bit indices.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool skinned = false;
};

class GpuCache {
public:
    GpuCache();
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;
    // Makes the GL objects every frame needs; the context must be current.
    void Init();

    // The GL texture showing `texture` (uploaded or refreshed as needed); white for none.
    GLuint TextureId(const Texture* texture);
    // The framebuffer a camera draws into for this render texture; null when it cannot be made.
    RenderTarget* Target(const RenderTexture& texture);
    // The GL buffers of a mesh; null for a mesh without triangles.
    const GpuMesh* MeshBuffers(const Mesh& mesh);
    GLuint white() const { return white_; }

    // Frees what belongs to assets that are gone. Cheap; call once a frame.
    void Collect();
    void Release();

    std::size_t textureCount() const { return textures_.size() + targets_.size(); }
    std::size_t meshCount() const { return meshes_.size(); }

private:
    struct TextureEntry {
        ObjectHandle handle;
        std::uint64_t version = 0;
        GLuint id = 0;
        int width = 0, height = 0;
        bool mipmaps = false;
    };
    struct TargetEntry {
        ObjectHandle handle;
        std::uint64_t version = 0;
        RenderTarget target;
    };
    struct MeshEntry {
        ObjectHandle handle;
        std::uint64_t version = 0;
        GpuMesh gpu;
    };
    void Upload(const class platform::Texture& texture, TextureEntry& e);

    std::unordered_map<const Object*, TextureEntry> textures_;
    std::unordered_map<const Object*, TargetEntry> targets_;
    std::unordered_map<const Object*, MeshEntry> meshes_;
    GLuint white_ = 0;
};

}  // namespace platform::render
