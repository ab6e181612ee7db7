/*
 * Reads glTF 2.0 models, as text or binary, into the engine's Model. LoadFile and LoadFromMemory
 * both go through Load, which checks size and JSON depth, lets tinygltf parse the document with
 * the file and picture callbacks defined here, and passes the result to Convert. Convert reads all
 * vertex, skin and key data through one Reader, which checks bounds and keeps a running total for
 * the model, and it mirrors z on the way. Damage to needed data fails the whole load with an
 * error, while parts that can be spared are left out with a warning collected in LoadContext and
 * logged at the end.
 */
#include "platform/render/ModelImporter.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/core/JsonInput.h"
#include "platform/core/Resources.h"
#include "platform/folders/FileUtil.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"
#include "platform/render/Model.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// 16,777,216 elements. Reader::Accessor enforces this before a count is multiplied, so even 16
// components per element give 268,435,456 values, which does not overflow.
constexpr std::size_t kMaxElements = 16u << 20;     // per accessor
constexpr std::size_t kMaxZeroElements = 1u << 20;  // accessors without data
// Values read from accessors over a whole model: the same data may be named many times.
constexpr std::size_t kMaxLoadedValues = 64u << 20;
constexpr int kMaxGltfJsonDepth = 64;

// State of one load, handed to the tinygltf callbacks as their user pointer, so it has to outlive
// the parsing. `images` is indexed by glTF image number and holds null where a picture could not
// be read.
struct LoadContext {
    fs::path folder;
    bool allowFiles = false;
    std::vector<std::shared_ptr<Texture2D>> images;
    std::vector<std::string> warnings;
};

// --- file access: only below the model's folder, size-limited, never written ---

bool FileExists(const std::string& path, void* user) {
    auto* ctx = static_cast<LoadContext*>(user);
    std::error_code ec;
    // Files outside the folder "exist" here so that reading them gives the clear refusal below.
    return ctx->allowFiles && fs::is_regular_file(path, ec);
}

// The path is returned unchanged, with no home folder or variable filled in, so ReadWholeFile
// checks exactly the path that was asked for.
std::string ExpandFilePath(const std::string& path, void*) { return path; }

bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto* ctx = static_cast<LoadContext*>(user);
    // Both conditions matter: a model loaded from memory has no folder and may read no file at
    // all, and one loaded from disk may only read below its own folder.
    if (!ctx->allowFiles || !IsInsideFolder(path, ctx->folder)) {
        if (err) *err += "refused to read " + path + ": outside the model's folder\n";
        return false;
    }
    std::string why;
    auto bytes = ReadFile(path, ModelImporter::kMaxFileBytes, &why);
    if (!bytes) {
        if (err) *err += "cannot read " + path + ": " + why + "\n";
        return false;
    }
    out->assign(bytes->begin(), bytes->end());
    return true;
}

// Fills the write slot of the loader's callbacks and refuses each call.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are never written\n";
    return false;
}

// Pictures go through Texture2D, which checks sizes before decoding.
bool LoadImage(tinygltf::Image* image, const int index, std::string*, std::string*, int, int, const unsigned char* bytes,
               int size, void* user) {
    auto* ctx = static_cast<LoadContext*>(user);
    // Returning true tells tinygltf to go on, so a picture that cannot be used costs the model a
    // texture and not the whole load.
    if (index < 0 || static_cast<std::size_t>(index) > kMaxElements) return true;
    // The slot is made before decoding, so a picture that fails leaves a null entry that
    // BuildMaterial tests for, and later pictures keep their numbers.
    if (ctx->images.size() <= static_cast<std::size_t>(index)) ctx->images.resize(static_cast<std::size_t>(index) + 1);
    auto t = std::make_shared<Texture2D>(0, 0);
    if (size <= 0 || !t->LoadImage(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)))) {
        ctx->warnings.push_back("picture " + std::to_string(index) + " is not a readable PNG or JPEG; it is left out");
        return true;
    }
    t->SetName(image->name.empty() ? "image " + std::to_string(index) : image->name);
    // Only the description is filled in for tinygltf; the pixels stay in the Texture2D, and the
    // rest of the importer takes them from ctx->images.
    image->width = t->width();
    image->height = t->height();
    image->component = 4;
    image->bits = 8;
    ctx->images[static_cast<std::size_t>(index)] = std::move(t);
    return true;
}

// --- accessors ---

class Reader {
public:
    // Keeps references to the document and to the caller's error text, so both must outlive the
    // reader. One reader serves a whole model, because spent_ adds up over all its reads.
    Reader(const tinygltf::Model& m, std::string& error) : m_(m), error_(error) {}

    // Accessor `index` as floats, normalised integers scaled to 0..1 or -1..1. `comps` receives
    // the component count. False (with the error set) when it does not fit its buffer.
    bool Floats(int index, std::vector<float>& out, int& comps) {
        const tinygltf::Accessor* a = Accessor(index);
        if (!a) return false;
        comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a->type));
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a->componentType));
        if (comps <= 0 || csize <= 0) return Fail("accessor " + std::to_string(index) + " has an unknown type");
        const std::size_t total = a->count * static_cast<std::size_t>(comps);
        // Charged before any memory is set aside, so a model over the limit is refused without the
        // allocation.
        if (!Spend(total)) return false;
        if (a->bufferView < 0) {
            // All zeros: nothing in the file bounds the size, so a limit of its own.
            if (total > kMaxZeroElements) return Fail("accessor " + std::to_string(index) + " has too many elements");
            out.assign(total, 0.f);
            return true;
        }
        const unsigned char* base = nullptr;
        std::size_t stride = 0;
        if (!Locate(*a, index, static_cast<std::size_t>(comps) * csize, base, stride)) return false;
        out.assign(total, 0.f);
        for (std::size_t i = 0; i < a->count; ++i) {
            const unsigned char* e = base + i * stride;
            // Elements are found by stride and components by their size, then packed tightly. With
            // three floats per element and a stride of 32, component 1 of element 2 is read at
            // byte 68 and lands in out[7].
            for (int c = 0; c < comps; ++c) out[i * comps + c] = Component(e + c * csize, a->componentType, a->normalized);
        }
        return true;
    }

    // Reads vertex numbers as exact integers and refuses any that is not below `vertexCount`, so
    // the triangle list built from them stays within the mesh. The component type must be
    // unsigned, which also limits the size to 1, 2 or 4 bytes.
    bool Indices(int index, std::vector<int>& out, std::size_t vertexCount) {
        const tinygltf::Accessor* a = Accessor(index);
        if (!a) return false;
        if (a->type != TINYGLTF_TYPE_SCALAR) return Fail("index accessor " + std::to_string(index) + " is not scalar");
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a->componentType));
        if (a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            a->componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            return Fail("index accessor " + std::to_string(index) + " is not of unsigned integers");
        if (!Spend(a->count)) return false;
        if (a->bufferView < 0) {
            if (a->count > kMaxZeroElements) return Fail("index accessor " + std::to_string(index) + " has too many elements");
            out.assign(a->count, 0);
            return true;
        }
        const unsigned char* base = nullptr;
        std::size_t stride = 0;
        if (!Locate(*a, index, static_cast<std::size_t>(csize), base, stride)) return false;
        out.assign(a->count, 0);
        for (std::size_t i = 0; i < a->count; ++i) {
            const unsigned char* e = base + i * stride;
            std::uint32_t v = 0;
            // glTF stores numbers with the low byte first. Putting them together byte by byte
            // needs no alignment and does not depend on the machine's byte order: 0x34, 0x12
            // becomes 0x1234, or 4660.
            if (csize == 1) v = e[0];
            else if (csize == 2) v = static_cast<std::uint32_t>(e[0] | (e[1] << 8));
            else v = static_cast<std::uint32_t>(e[0]) | (static_cast<std::uint32_t>(e[1]) << 8) |
                     (static_cast<std::uint32_t>(e[2]) << 16) | (static_cast<std::uint32_t>(e[3]) << 24);
            if (v >= vertexCount) return Fail("index " + std::to_string(v) + " is past the " + std::to_string(vertexCount) + " vertices");
            out[i] = static_cast<int>(v);
        }
        return true;
    }

    std::size_t Count(int index) const {
        return index >= 0 && static_cast<std::size_t>(index) < m_.accessors.size() ? m_.accessors[static_cast<std::size_t>(index)].count : 0;
    }

private:
    // Counts each read, not each accessor, so an accessor named by many primitives is paid for
    // every time. spent_ never passes the limit, so the subtraction cannot wrap, as adding a huge
    // count to spent_ could.
    bool Spend(std::size_t values) {
        if (values > kMaxLoadedValues - spent_) return Fail("the model holds more data than " + std::to_string(kMaxLoadedValues) + " values");
        spent_ += values;
        return true;
    }

    // Returns false so that a check can report and leave in one statement. The message replaces
    // the earlier one.
    bool Fail(const std::string& what) {
        error_ = what;
        return false;
    }

    // The gate in front of both kinds of read: after it the index exists, the count is within
    // kMaxElements and the data is not sparse. On null the error is already set.
    const tinygltf::Accessor* Accessor(int index) {
        if (index < 0 || static_cast<std::size_t>(index) >= m_.accessors.size()) {
            Fail("accessor " + std::to_string(index) + " does not exist");
            return nullptr;
        }
        const auto& a = m_.accessors[static_cast<std::size_t>(index)];
        if (a.count > kMaxElements) {
            Fail("accessor " + std::to_string(index) + " has too many elements");
            return nullptr;
        }
        if (a.sparse.isSparse) {
            Fail("accessor " + std::to_string(index) + " is sparse, which is not supported");
            return nullptr;
        }
        return &a;
    }

    // Finds the first element and the distance between elements. On success each element from 0 to
    // count - 1 lies fully inside its buffer view and the view inside its buffer, so callers read
    // without further checks. They must deal with a negative bufferView first, as both do.
    bool Locate(const tinygltf::Accessor& a, int index, std::size_t elementSize, const unsigned char*& base, std::size_t& stride) {
        if (static_cast<std::size_t>(a.bufferView) >= m_.bufferViews.size())
            return Fail("accessor " + std::to_string(index) + " names a missing buffer view");
        const auto& view = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= m_.buffers.size())
            return Fail("buffer view " + std::to_string(a.bufferView) + " names a missing buffer");
        const auto& buffer = m_.buffers[static_cast<std::size_t>(view.buffer)];
        // A stride of 0 in the file means that elements follow each other without gaps.
        stride = view.byteStride ? view.byteStride : elementSize;
        const std::uint64_t viewEnd = static_cast<std::uint64_t>(view.byteOffset) + view.byteLength;
        // The last element needs only its own size, not a full stride. Three elements of 12 bytes
        // with stride 32 need 32 * 2 + 12 = 76 bytes, not 96. The sums are done in 64 bits so that
        // large offsets do not wrap on a 32-bit build.
        const std::uint64_t need = a.count == 0 ? 0
                                                : static_cast<std::uint64_t>(a.byteOffset) +
                                                      static_cast<std::uint64_t>(stride) * (a.count - 1) + elementSize;
        // A stride smaller than the element would make neighbours overlap, so it is refused
        // together with data that runs past the end.
        if (viewEnd > buffer.data.size() || need > view.byteLength || stride < elementSize)
            return Fail("accessor " + std::to_string(index) + " runs past its buffer");
        base = buffer.data.data() + view.byteOffset + a.byteOffset;
        return true;
    }

    static float Component(const unsigned char* p, int type, bool normalized) {
        switch (type) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied instead of cast, because the address need not be aligned for a float.
                // Infinities and NaN become 0 so that they cannot spread into positions, bounds or
                // poses.
                std::memcpy(&f, p, 4);
                return std::isfinite(f) ? f : 0.f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[0] / 255.f : p[0];
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<std::int8_t>(p[0]);
                // Signed bytes reach one step further below zero than above: -128 / 127 is about
                // -1.008, so it is clamped to -1. The same holds for -32768 in the short case.
                return normalized ? std::max(v / 127.f, -1.f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                const std::uint16_t v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
                return normalized ? v / 65535.f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                const auto v = static_cast<std::int16_t>(p[0] | (p[1] << 8));
                return normalized ? std::max(v / 32767.f, -1.f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return static_cast<float>(v);
            }
            default: return 0;
        }
    }

    const tinygltf::Model& m_;
    std::string& error_;
    std::size_t spent_ = 0;
};

// glTF is right-handed; mirroring z gives the engine's left-handed frame.
Matrix4x4 MirrorZ(const Matrix4x4& m) {
    // Mirroring is its own inverse, so this changes the frame on both sides of the matrix. Entries
    // in either the z row or the z column change sign, while the one in both changes twice and
    // stays: a translation of (1, 2, 3) becomes (1, 2, -3).
    const Matrix4x4 s = Matrix4x4::Scale(Vector3(1, 1, -1));
    return s * m * s;
}

// Turns lists, strips and fans into a plain list with three indices per triangle, still in glTF's
// winding; BuildPrimitive reverses that afterwards. Too few indices for a triangle give an empty
// list.
std::vector<int> Triangulate(int mode, const std::vector<int>& idx) {
    std::vector<int> out;
    // A negative mode means that the file named none, and glTF's default is triangles. Leftover
    // indices are dropped: 8 indices give 8 / 3 * 3 = 6.
    if (mode == TINYGLTF_MODE_TRIANGLES || mode < 0) {
        out.assign(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(idx.size() / 3 * 3));
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        for (std::size_t i = 0; i + 2 < idx.size(); ++i) {
            // Each odd triangle of a strip has its first two corners swapped, or it would face the
            // other way. The strip 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
            if (i % 2 == 0) out.insert(out.end(), {idx[i], idx[i + 1], idx[i + 2]});
            else out.insert(out.end(), {idx[i + 1], idx[i], idx[i + 2]});
        }
    } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
        // All triangles of a fan share the first index: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
        for (std::size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
    }
    return out;
}

// There are three outcomes: true with `out` set, true with `out` still null when the primitive is
// left out with a warning, and false with an error, which ends the whole load. Any attribute the
// reader refuses is an error, even an optional one.
bool BuildPrimitive(const tinygltf::Model& gm, const tinygltf::Primitive& p, Reader& reader, const std::string& name,
                    std::shared_ptr<Mesh>& out, std::vector<std::string>& warnings, std::string& error) {
    if (p.mode >= 0 && p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        p.mode != TINYGLTF_MODE_TRIANGLE_FAN) {
        warnings.push_back("mesh " + name + ": points and lines are not drawn");
        return true;
    }
    const auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) {
        warnings.push_back("mesh " + name + ": a primitive without positions is left out");
        return true;
    }
    std::vector<float> f;
    int comps = 0;
    if (!reader.Floats(pos->second, f, comps)) return false;
    if (comps != 3) {
        error = "mesh " + name + ": positions are not 3D";
        return false;
    }
    // The position count sets the vertex count. Normals, texture coordinates, colours and bone
    // weights are taken only when they have the same number of entries.
    const std::size_t n = f.size() / 3;
    std::vector<Vector3> vertices(n);
    for (std::size_t i = 0; i < n; ++i) vertices[i] = Vector3(f[i * 3], f[i * 3 + 1], -f[i * 3 + 2]);
    auto mesh = std::make_shared<Mesh>();
    mesh->SetName(name);
    mesh->SetVertices(std::move(vertices));

    bool hasNormals = false;
    if (auto it = p.attributes.find("NORMAL"); it != p.attributes.end()) {
        if (!reader.Floats(it->second, f, comps)) return false;
        if (comps == 3 && f.size() / 3 == n) {
            std::vector<Vector3> normals(n);
            for (std::size_t i = 0; i < n; ++i) normals[i] = Vector3(f[i * 3], f[i * 3 + 1], -f[i * 3 + 2]);
            mesh->SetNormals(std::move(normals));
            hasNormals = true;
        }
    }
    if (auto it = p.attributes.find("TEXCOORD_0"); it != p.attributes.end()) {
        if (!reader.Floats(it->second, f, comps)) return false;
        if (comps == 2 && f.size() / 2 == n) {
            std::vector<Vector2> uv(n);
            // glTF's v runs down the picture; ours runs up.
            for (std::size_t i = 0; i < n; ++i) uv[i] = Vector2(f[i * 2], 1 - f[i * 2 + 1]);
            mesh->SetUV(std::move(uv));
        }
    }
    if (auto it = p.attributes.find("COLOR_0"); it != p.attributes.end()) {
        if (!reader.Floats(it->second, f, comps)) return false;
        if ((comps == 3 || comps == 4) && f.size() / static_cast<std::size_t>(comps) == n) {
            std::vector<Color> colors(n);
            // Colours with three components get an alpha of 1.
            for (std::size_t i = 0; i < n; ++i)
                colors[i] = Color(f[i * comps], f[i * comps + 1], f[i * comps + 2], comps == 4 ? f[i * comps + 3] : 1.f);
            mesh->SetColors(std::move(colors));
        }
    }
    const auto joints = p.attributes.find("JOINTS_0");
    const auto weights = p.attributes.find("WEIGHTS_0");
    if (joints != p.attributes.end() && weights != p.attributes.end()) {
        std::vector<float> j, w;
        int jc = 0, wc = 0;
        if (!reader.Floats(joints->second, j, jc) || !reader.Floats(weights->second, w, wc)) return false;
        if (jc == 4 && wc == 4 && j.size() == n * 4 && w.size() == n * 4) {
            std::vector<BoneWeight> bw(n);
            for (std::size_t i = 0; i < n; ++i) {
                float total = 0;
                // Weights are scaled to add up to 1, with negative ones counted as 0: (2, 1, 1, 0)
                // becomes (0.5, 0.25, 0.25, 0). If nothing is positive, all four stay 0, which
                // avoids a division by zero.
                for (std::size_t k = 0; k < 4; ++k) total += std::max(w[i * 4 + k], 0.f);
                for (std::size_t k = 0; k < 4; ++k) {
                    // These numbers are positions in the skin's joint list, not node numbers,
                    // which is why Convert keeps that list's order and length.
                    bw[i].boneIndex[k] = static_cast<int>(j[i * 4 + k]);
                    bw[i].weight[k] = total > 0 ? std::max(w[i * 4 + k], 0.f) / total : 0.f;
                }
            }
            mesh->SetBoneWeights(std::move(bw));
        } else {
            warnings.push_back("mesh " + name + ": joints or weights that do not fit the vertices are left out");
        }
    }
    std::vector<int> indices;
    if (p.indices >= 0) {
        if (!reader.Indices(p.indices, indices, n)) return false;
    } else {
        // Without an index list the vertices are used in the order they are stored, as 0, 1, 2 and
        // so on.
        indices.resize(n);
        for (std::size_t i = 0; i < n; ++i) indices[i] = static_cast<int>(i);
    }
    // Mirroring keeps the vertex order but not the sense of turning: glTF's counter-clockwise
    // front faces come out counter-clockwise here too, so each triangle is turned round.
    std::vector<int> triangles = Triangulate(p.mode, indices);
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) std::swap(triangles[t + 1], triangles[t + 2]);
    if (!mesh->SetTriangles(std::move(triangles))) {
        error = "mesh " + name + ": bad triangle list";
        return false;
    }
    // Normals are calculated only when the file gave none that fit, and only after the turned
    // triangles are in place.
    if (!hasNormals) mesh->RecalculateNormals();
    out = std::move(mesh);
    (void)gm;
    return true;
}

// Maps a glTF material to a shader and its properties. The pictures must already be decoded into
// ctx.images; a texture that leads to a missing or unreadable one leaves the material without a
// main texture.
std::shared_ptr<Material> BuildMaterial(const tinygltf::Model& gm, const tinygltf::Material& m, const LoadContext& ctx) {
    const bool unlit = m.extensions.count("KHR_materials_unlit") > 0;
    auto mat = std::make_shared<Material>(unlit ? "Unlit/Texture" : "Standard");
    mat->SetName(m.name);
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4) mat->SetColor(Color(static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]),
                                           static_cast<float>(f[3])));
    const int texIndex = m.pbrMetallicRoughness.baseColorTexture.index;
    if (texIndex >= 0 && static_cast<std::size_t>(texIndex) < gm.textures.size()) {
        // A glTF texture is only a pair of picture and sampler, so the picture is reached through
        // `source`, and the texture's own number is not an index into ctx.images.
        const auto& tex = gm.textures[static_cast<std::size_t>(texIndex)];
        if (tex.source >= 0 && static_cast<std::size_t>(tex.source) < ctx.images.size() && ctx.images[static_cast<std::size_t>(tex.source)]) {
            const auto& image = ctx.images[static_cast<std::size_t>(tex.source)];
            if (tex.sampler >= 0 && static_cast<std::size_t>(tex.sampler) < gm.samplers.size()) {
                const auto& s = gm.samplers[static_cast<std::size_t>(tex.sampler)];
                // The magnification filter is tested first, so nearest there wins over a trilinear
                // minification filter. Any other combination leaves the picture's filter mode as
                // it was.
                if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) image->filterMode = FilterMode::Point;
                else if (s.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR ||
                         s.minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR)
                    image->filterMode = FilterMode::Trilinear;
                // The horizontal setting decides for both directions, and everything but clamping,
                // mirrored repeat included, becomes Repeat.
                image->wrapMode = s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE ? TextureWrapMode::Clamp : TextureWrapMode::Repeat;
            } else {
                image->wrapMode = TextureWrapMode::Repeat;
            }
            mat->SetMainTexture(image);
        }
    }
    // MASK also carries its cutoff; BLEND does not need one, and any other value, OPAQUE included,
    // is treated as opaque.
    if (m.alphaMode == "MASK") {
        mat->SetFloat("_Mode", 1);
        mat->SetFloat("_Cutoff", static_cast<float>(m.alphaCutoff));
    } else if (m.alphaMode == "BLEND") {
        mat->SetFloat("_Mode", 3);
    } else {
        mat->SetFloat("_Mode", 0);
    }
    mat->SetFloat("_Cull", m.doubleSided ? 0.f : 2.f);
    const auto& e = m.emissiveFactor;
    if (e.size() == 3 && (e[0] > 0 || e[1] > 0 || e[2] > 0))
        mat->SetColor("_EmissionColor", Color(static_cast<float>(e[0]), static_cast<float>(e[1]), static_cast<float>(e[2]), 1));
    return mat;
}

// Copies a glTF value into JSON, replacing with null whatever lies more than 32 levels down and
// whatever has no JSON form, such as binary data or a number that is not finite.
nlohmann::json ToJson(const tinygltf::Value& v, int depth = 0) {
    if (depth > 32) return nullptr;
    if (v.IsBool()) return v.Get<bool>();
    // Tested before the general number case so that 3 is written as 3 and not as 3.0.
    if (v.IsInt()) return v.Get<int>();
    if (v.IsNumber()) {
        const double d = v.GetNumberAsDouble();
        return std::isfinite(d) ? nlohmann::json(d) : nlohmann::json(nullptr);
    }
    if (v.IsString()) return v.Get<std::string>();
    if (v.IsArray()) {
        nlohmann::json a = nlohmann::json::array();
        for (std::size_t i = 0; i < v.ArrayLen(); ++i) a.push_back(ToJson(v.Get(static_cast<int>(i)), depth + 1));
        return a;
    }
    if (v.IsObject()) {
        nlohmann::json o = nlohmann::json::object();
        for (const std::string& key : v.Keys()) o[key] = ToJson(v.Get(key), depth + 1);
        return o;
    }
    return nullptr;
}

// Fills one node in the engine's frame. Missing parts keep the defaults of ModelNode, and a node
// without a name gets one from its index, because clip paths are built from names.
void ReadNode(const tinygltf::Node& n, std::size_t index, std::size_t nodeCount, ModelNode& out) {
    out.name = n.name.empty() ? "Node " + std::to_string(index) : n.name;
    if (n.matrix.size() == 16) {
        Matrix4x4 m;
        for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(n.matrix[static_cast<std::size_t>(i)]);
        // A matrix is mirrored as a whole and then taken apart into position, scale and rotation.
        // The other branch mirrors the parts directly and needs no matrix.
        m = MirrorZ(m);
        out.position = m.GetPosition();
        out.scale = m.lossyScale();
        out.rotation = m.rotation();
    } else {
        if (n.translation.size() == 3)
            out.position = Vector3(static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
                                   -static_cast<float>(n.translation[2]));
        // Mirroring z reverses turns about x and y but not about z, so x and y change sign: a
        // quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Scale is the
        // same in both frames.
        if (n.rotation.size() == 4)
            out.rotation = Quaternion(-static_cast<float>(n.rotation[0]), -static_cast<float>(n.rotation[1]),
                                      static_cast<float>(n.rotation[2]), static_cast<float>(n.rotation[3]))
                               .normalized();
        if (n.scale.size() == 3)
            out.scale = Vector3(static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2]));
    }
    out.mesh = n.mesh;
    out.skin = n.skin;
    if (n.extras.IsObject()) out.extras = ToJson(n.extras).dump();
    // Later code uses child numbers as indices without testing them again, in Convert's search for
    // roots and in Model::NodePath, so numbers out of range are dropped here. A node listed as its
    // own child is dropped too.
    for (int c : n.children)
        if (c >= 0 && static_cast<std::size_t>(c) < nodeCount && static_cast<std::size_t>(c) != index) out.children.push_back(c);
}

// Reads one animation into channels. A channel with a bad target or a key count that does not fit
// is skipped with a warning; data the reader refuses, or key times that are not scalars, fail the
// model.
bool ReadAnimation(const tinygltf::Animation& a, std::size_t index, std::size_t nodeCount, Reader& reader,
                   ModelAnimation& out, std::vector<std::string>& warnings, std::string& error) {
    out.name = a.name.empty() ? "Animation " + std::to_string(index) : a.name;
    if (a.extras.IsObject() && a.extras.Has("loop") && a.extras.Get("loop").IsBool()) out.loop = a.extras.Get("loop").Get<bool>();
    for (const auto& ch : a.channels) {
        if (ch.sampler < 0 || static_cast<std::size_t>(ch.sampler) >= a.samplers.size() || ch.target_node < 0 ||
            static_cast<std::size_t>(ch.target_node) >= nodeCount) {
            warnings.push_back("animation " + out.name + ": a channel names a missing sampler or node");
            continue;
        }
        const auto& s = a.samplers[static_cast<std::size_t>(ch.sampler)];
        AnimationChannel c;
        c.node = ch.target_node;
        if (ch.target_path == "translation") c.path = AnimationChannel::Path::Translation;
        else if (ch.target_path == "rotation") c.path = AnimationChannel::Path::Rotation;
        else if (ch.target_path == "scale") c.path = AnimationChannel::Path::Scale;
        else if (ch.target_path == "weights") c.path = AnimationChannel::Path::Weights;
        else {
            warnings.push_back("animation " + out.name + ": unknown target \"" + ch.target_path + "\"");
            continue;
        }
        // Any other value, LINEAR included, keeps the default of Linear.
        if (s.interpolation == "STEP") c.interpolation = AnimationChannel::Interpolation::Step;
        else if (s.interpolation == "CUBICSPLINE") c.interpolation = AnimationChannel::Interpolation::CubicSpline;
        int comps = 0;
        if (!reader.Floats(s.input, c.times, comps)) return false;
        if (comps != 1) {
            error = "animation " + out.name + ": key times are not scalars";
            return false;
        }
        if (!reader.Floats(s.output, c.values, comps)) return false;
        c.components = comps;
        // Cubic splines store in-tangent, value and out-tangent for each key, so a rotation takes
        // 4 * 3 = 12 floats per key and 5 keys must bring 60.
        const std::size_t perKey = static_cast<std::size_t>(comps) *
                                   (c.interpolation == AnimationChannel::Interpolation::CubicSpline ? 3u : 1u);
        // Weights come as single numbers, so how many belong to a key follows from the totals: 20
        // values over 10 keys are 2 weights each, or 60 values with cubic splines. Empty times are
        // kept out of this branch because of the division.
        if (c.path == AnimationChannel::Path::Weights && !c.times.empty()) c.components = static_cast<int>(c.values.size() / c.times.size() /
            (c.interpolation == AnimationChannel::Interpolation::CubicSpline ? 3u : 1u));
        else if (c.values.size() != c.times.size() * perKey) {
            warnings.push_back("animation " + out.name + ": a channel's key count does not match its times");
            continue;
        }
        // Keys are mirrored as ReadNode mirrors the resting pose, or an animated node would jump
        // to the other side. The loops run over every group of 3 or 4 floats, so the tangents of
        // cubic splines are mirrored along with the values.
        if (c.path == AnimationChannel::Path::Translation) {
            for (std::size_t i = 2; i < c.values.size(); i += 3) c.values[i] = -c.values[i];
        } else if (c.path == AnimationChannel::Path::Rotation && comps == 4) {
            for (std::size_t i = 0; i + 3 < c.values.size(); i += 4) {
                c.values[i] = -c.values[i];
                c.values[i + 1] = -c.values[i + 1];
            }
        }
        if (!c.times.empty()) out.duration = std::max(out.duration, c.times.back());
        out.channels.push_back(std::move(c));
    }
    return true;
}

// Bindposes live on meshes: those of the skin of the (first) node that draws the mesh.
void GiveBindposes(Model& model) {
    // Needs nodes, skins and meshes all in place, with mesh numbers already checked against the
    // mesh list, as Convert does.
    for (const ModelNode& node : model.nodes) {
        if (node.mesh < 0 || node.skin < 0 || static_cast<std::size_t>(node.skin) >= model.skins.size()) continue;
        const ModelSkin& skin = model.skins[static_cast<std::size_t>(node.skin)];
        // There is one matrix per joint, so a vertex's bone index picks the right one. Joints for
        // which the file gives no matrix keep the identity, and surplus matrices are ignored.
        std::vector<Matrix4x4> binds(skin.joints.size(), Matrix4x4::identity);
        for (std::size_t j = 0; j < binds.size() && j < skin.inverseBindMatrices.size(); ++j) binds[j] = skin.inverseBindMatrices[j];
        for (const ModelPrimitive& prim : model.meshes[static_cast<std::size_t>(node.mesh)].primitives)
            if (prim.mesh && prim.mesh->bindposes().empty() && !prim.mesh->boneWeights().empty()) prim.mesh->SetBindposes(binds);
    }
}

// The order of the steps matters: materials come before meshes, which check their material numbers
// against them; meshes come before nodes for the same reason; and bindposes and clips come last
// because they read the finished nodes, skins, roots and animations. Null means that `error` is
// set.
std::shared_ptr<Model> Convert(const tinygltf::Model& gm, LoadContext& ctx, const std::string& name, std::string& error) {
    auto model = std::make_shared<Model>();
    model->SetName(name);
    Reader reader(gm, error);
    // One entry per glTF image, with null for those that could not be read.
    model->textures = ctx.images;
    for (const auto& m : gm.materials) model->materials.push_back(BuildMaterial(gm, m, ctx));
    for (std::size_t i = 0; i < gm.meshes.size(); ++i) {
        const auto& gmesh = gm.meshes[i];
        ModelMesh mesh;
        mesh.name = gmesh.name.empty() ? "Mesh " + std::to_string(i) : gmesh.name;
        for (std::size_t k = 0; k < gmesh.primitives.size(); ++k) {
            const auto& p = gmesh.primitives[k];
            std::shared_ptr<Mesh> built;
            const std::string pname = gmesh.primitives.size() > 1 ? mesh.name + " " + std::to_string(k) : mesh.name;
            if (!BuildPrimitive(gm, p, reader, pname, built, ctx.warnings, error)) return nullptr;
            // A primitive that was left out shortens the mesh's list, but the mesh itself is still
            // added below, even when empty, because nodes refer to meshes by number.
            if (!built) continue;
            ModelPrimitive prim;
            prim.mesh = std::move(built);
            prim.material = p.material >= 0 && static_cast<std::size_t>(p.material) < model->materials.size() ? p.material : -1;
            mesh.primitives.push_back(std::move(prim));
        }
        model->meshes.push_back(std::move(mesh));
    }
    model->nodes.resize(gm.nodes.size());
    for (std::size_t i = 0; i < gm.nodes.size(); ++i) {
        ReadNode(gm.nodes[i], i, gm.nodes.size(), model->nodes[i]);
        ModelNode& n = model->nodes[i];
        if (n.mesh >= static_cast<int>(model->meshes.size())) n.mesh = -1;
        if (n.skin >= static_cast<int>(gm.skins.size())) n.skin = -1;
    }
    // A file that names no default scene uses its first one. With no such scene at all, every node
    // that is nobody's child becomes a root.
    const int sceneIndex = gm.defaultScene >= 0 ? gm.defaultScene : 0;
    if (static_cast<std::size_t>(sceneIndex) < gm.scenes.size()) {
        for (int r : gm.scenes[static_cast<std::size_t>(sceneIndex)].nodes)
            if (r >= 0 && static_cast<std::size_t>(r) < gm.nodes.size()) model->roots.push_back(r);
    } else {
        std::vector<bool> isChild(gm.nodes.size(), false);
        for (const auto& n : model->nodes)
            for (int c : n.children) isChild[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < gm.nodes.size(); ++i)
            if (!isChild[i]) model->roots.push_back(static_cast<int>(i));
    }
    for (const auto& s : gm.skins) {
        ModelSkin skin;
        skin.name = s.name;
        // Positions matter (vertices name joints by them): a bad joint stays as -1.
        for (int j : s.joints) skin.joints.push_back(j >= 0 && static_cast<std::size_t>(j) < gm.nodes.size() ? j : -1);
        skin.skeleton = s.skeleton >= 0 && static_cast<std::size_t>(s.skeleton) < gm.nodes.size() ? s.skeleton : -1;
        if (s.inverseBindMatrices >= 0) {
            std::vector<float> f;
            int comps = 0;
            if (!reader.Floats(s.inverseBindMatrices, f, comps)) return nullptr;
            if (comps == 16)
                for (std::size_t i = 0; i + 15 < f.size(); i += 16) {
                    Matrix4x4 m;
                    std::copy(f.begin() + static_cast<std::ptrdiff_t>(i), f.begin() + static_cast<std::ptrdiff_t>(i + 16), m.m);
                    // Bind matrices need the same mirroring as the vertices and nodes, or skinned
                    // vertices would be moved in the wrong frame.
                    skin.inverseBindMatrices.push_back(MirrorZ(m));
                }
        }
        model->skins.push_back(std::move(skin));
    }
    for (std::size_t i = 0; i < gm.animations.size(); ++i) {
        ModelAnimation anim;
        if (!ReadAnimation(gm.animations[i], i, gm.nodes.size(), reader, anim, ctx.warnings, error)) return nullptr;
        model->animations.push_back(std::move(anim));
    }
    GiveBindposes(*model);
    model->MakeClips();
    return model;
}

// The JSON of a .gltf file, or of a .glb file's first chunk, parsed with the bounded reader.
bool JsonWithinLimits(const std::string& bytes, bool binary, std::string& why) {
    std::string_view json(bytes);
    if (binary) {
        // A binary file starts with a 12-byte header, then 4 bytes of chunk length and 4 of chunk
        // type, so the JSON begins at byte 20. The length is stored low byte first at bytes 12 to
        // 15.
        if (bytes.size() < 20) {
            why = "is cut short";
            return false;
        }
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::uint32_t length = std::uint32_t(b[12]) | std::uint32_t(b[13]) << 8 | std::uint32_t(b[14]) << 16 |
                                     std::uint32_t(b[15]) << 24;
        // The size is at least 20 here, so the subtraction cannot wrap, as adding 20 to a huge
        // length could. A file of 100 bytes may hold at most 80 bytes of JSON.
        if (length > bytes.size() - 20) {
            why = "is cut short";
            return false;
        }
        json = json.substr(20, length);
    }
    // The text's own length is passed as the size limit, so the nesting depth is what is really
    // bounded here; Load has already limited the file's size.
    return ParseJson(json, &why, JsonLimits{json.size(), kMaxGltfJsonDepth}).has_value();
}

// The common path of both public loaders. With `allowFiles` false, `folder` is not used for
// reading and the model must carry all its data itself. Null means that `error` says why, without
// the model's name, which the callers put in front.
std::shared_ptr<Model> Load(const std::string& bytes, const std::string& name, const fs::path& folder, bool allowFiles,
                            std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    if (bytes.size() > ModelImporter::kMaxFileBytes) {
        error = "the file is larger than " + std::to_string(ModelImporter::kMaxFileBytes >> 20) + " MB";
        return nullptr;
    }
    LoadContext ctx;
    ctx.folder = folder;
    ctx.allowFiles = allowFiles;
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(LoadImage, &ctx);
    loader.SetFsCallbacks(tinygltf::FsCallbacks{FileExists, ExpandFilePath, ReadWholeFile, WriteWholeFile, &ctx});
    tinygltf::Model gm;
    std::string err, warn;
    bool ok = false;
    // The content decides and not the file extension, so a binary model named .gltf still loads.
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    // The glTF reader walks its JSON recursively: the document's depth is checked first.
    if (std::string why; !JsonWithinLimits(bytes, binary, why)) {
        error = "the glTF JSON " + why;
        return nullptr;
    }
    try {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        ok = binary ? loader.LoadBinaryFromMemory(&gm, &err, &warn, data, static_cast<unsigned>(bytes.size()), folder.string())
                    : loader.LoadASCIIFromString(&gm, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()),
                                                 folder.string());
    } catch (const std::exception& e) {
        // An exception from the parser becomes an ordinary load error and does not reach the
        // caller.
        err = e.what();
        ok = false;
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
        error = err.empty() ? "not a glTF 2.0 file" : err;
        return nullptr;
    }
    auto model = Convert(gm, ctx, name, error);
    if (!model) return nullptr;
    // Warnings are logged only for a model that loads; a failed one reports its error alone.
    for (const std::string& w : ctx.warnings) Log::Warning("Model " + name + ": " + w);
    return model;
}

}  // namespace

std::shared_ptr<Model> ModelImporter::LoadFile(const std::string& path, std::string& error) {
    std::string why;
    auto bytes = ReadFile(path, kMaxFileBytes, &why);
    if (!bytes) {
        error = "cannot read " + path + ": " + why;
        return nullptr;
    }
    const fs::path p(path);
    // For "models/fox.glb" the name is "fox" and the folder "models". A bare "fox.glb" has no
    // parent path, so "." stands in and neighbouring files can still be found.
    auto model = Load(*bytes, p.stem().string(), p.parent_path().empty() ? fs::path(".") : p.parent_path(), true, error);
    if (!model) error = path + ": " + error;
    return model;
}

// Only self-contained models load fully this way, since no file is read: buffers and pictures have
// to be embedded.
std::shared_ptr<Model> ModelImporter::LoadFromMemory(const std::string& bytes, const std::string& name, std::string& error) {
    auto model = Load(bytes, name, fs::path(), false, error);
    if (!model) error = name + ": " + error;
    return model;
}

// Registers the importer for loading by path and from bytes; further calls do nothing. Both
// loaders turn a failure into a log entry and a null asset, because their signatures have no room
// for an error text.
void ModelImporter::RegisterLoader() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader(typeid(Model), {".gltf", ".glb"}, [](const std::string& path) -> std::shared_ptr<Asset> {
        std::string error;
        auto model = LoadFile(path, error);
        if (!model) Log::Error("Model not loaded: " + error);
        return model;
    });
    Resources::RegisterBytesLoader(typeid(Model), {".glb", ".gltf"},
                                   [](const std::string& bytes, const std::string& name) -> std::shared_ptr<Asset> {
                                       std::string error;
                                       auto model = LoadFromMemory(bytes, name, error);
                                       if (!model) Log::Error("Model not loaded: " + error);
                                       return model;
                                   });
}

}  // namespace platform
