#pragma once
// Reads glTF 2.0 models (".gltf" with its buffers and pictures beside it, or ".glb") into Model
// assets: positions, normals, UVs, colours, triangles, materials (base colour, texture, alpha
// mode, double-sidedness, unlit), the node tree, skins and animations. Right-handed glTF data
// is mirrored along Z into the engine's left-handed space.
#include <memory>
#include <string>

namespace platform {

class Model;

class ModelImporter {
public:
    // Files larger than this are refused.
    static constexpr std::size_t kMaxFileBytes = 256u << 20;

    // Null with the reason in `error` for a missing, unreadable or malformed file. Buffers and
    // pictures a ".gltf" names are read only from its own folder (and below).
    static std::shared_ptr<Model> LoadFile(const std::string& path, std::string& error);
    // `bytes` of a ".glb" (binary) or ".gltf" (text) file; `name` is for messages; external
    // files are not read.
    static std::shared_ptr<Model> LoadFromMemory(const std::string& bytes, const std::string& name, std::string& error);

    // Lets Resources::Load<Model>("Models/trex") read .gltf and .glb files (idempotent).
    static void RegisterLoader();
};

}  // namespace platform
