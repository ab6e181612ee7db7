// Writes the glTF fixtures of the render tests: a small two-node model with a lit box, a
// textured sign and one animation (make_test_model OUT.glb), and a skinned arm of two bones
// with clips (make_test_model --skinned OUT.glb).
#include <tiny_gltf.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Collects a model and the bytes behind it. Each method appends to the model and returns the index
// of what it added, which is how glTF objects refer to each other. The views name buffer 0 before
// it exists: the caller must copy data into the model's first buffer once the last view has been
// added.
struct Builder {
    tinygltf::Model model;
    std::vector<unsigned char> data;

    // Appends raw bytes as one view and pads with zeros first, so that floats start on a four-byte
    // boundary. With 6 bytes stored, two zeros are added and the view starts at 8. The padding
    // belongs to no view.
    int View(const void* bytes, std::size_t size, int target) {
        while (data.size() % 4) data.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        // Must be read after the padding and before the insert, while the size is still the start
        // of the new bytes.
        v.byteOffset = data.size();
        v.byteLength = size;
        v.target = target;
        const auto* b = static_cast<const unsigned char*>(bytes);
        data.insert(data.end(), b, b + size);
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size() - 1);
    }

    // Stores floats as an accessor of elements with comps numbers each; comps has to agree with
    // type, as nothing checks it. 72 floats with comps 3 give a count of 24. glTF requires bounds
    // for POSITION and for animation times, so those callers pass true.
    int Floats(const std::vector<float>& f, int type, int comps, bool bounds = false) {
        tinygltf::Accessor a;
        a.bufferView = View(f.data(), f.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
        a.count = f.size() / static_cast<std::size_t>(comps);
        a.type = type;
        if (bounds) {
            // Starts with the extremes swapped, so the first element replaces both. An empty list
            // would leave them that way.
            a.minValues.assign(static_cast<std::size_t>(comps), 1e30);
            a.maxValues.assign(static_cast<std::size_t>(comps), -1e30);
            for (std::size_t i = 0; i < f.size(); ++i) {
                // The numbers are interleaved, so the remainder picks the component: with comps 3,
                // i = 4 is the y of the second element.
                auto c = i % static_cast<std::size_t>(comps);
                a.minValues[c] = std::min(a.minValues[c], static_cast<double>(f[i]));
                a.maxValues[c] = std::max(a.maxValues[c], static_cast<double>(f[i]));
            }
        }
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }

    // Used for joint numbers. The accessor is not marked normalized, so readers take the values as
    // whole numbers and not as fractions of 65535.
    int Shorts(const std::vector<unsigned short>& v, int type, int comps) {
        tinygltf::Accessor a;
        a.bufferView = View(v.data(), v.size() * sizeof(unsigned short), TINYGLTF_TARGET_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        a.count = v.size() / static_cast<std::size_t>(comps);
        a.type = type;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }

    // Differs from Shorts in the buffer target, which marks the view as vertex indices. Sixteen
    // bits limit a mesh to vertex numbers below 65536.
    int Indices(const std::vector<unsigned short>& idx) {
        tinygltf::Accessor a;
        a.bufferView = View(idx.data(), idx.size() * sizeof(unsigned short), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        a.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
        a.count = idx.size();
        a.type = TINYGLTF_TYPE_SCALAR;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size() - 1);
    }

    // Builds a mesh of one triangle list. The three attribute lists must describe the same number
    // of vertices, idx counts within them, and material is an index into the model's materials.
    int Mesh(const char* name, const std::vector<float>& pos, const std::vector<float>& normal, const std::vector<float>& uv,
             const std::vector<unsigned short>& idx, int material) {
        tinygltf::Primitive p;
        p.attributes["POSITION"] = Floats(pos, TINYGLTF_TYPE_VEC3, 3, true);
        p.attributes["NORMAL"] = Floats(normal, TINYGLTF_TYPE_VEC3, 3);
        p.attributes["TEXCOORD_0"] = Floats(uv, TINYGLTF_TYPE_VEC2, 2);
        p.indices = Indices(idx);
        p.material = material;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh m;
        m.name = name;
        m.primitives.push_back(p);
        model.meshes.push_back(m);
        return static_cast<int>(model.meshes.size() - 1);
    }
};

// A unit box, counter-clockwise faces seen from outside (glTF's right-handed convention).
void Box(std::vector<float>& pos, std::vector<float>& normal, std::vector<float>& uv, std::vector<unsigned short>& idx) {
    // Each row holds a face's normal, its right and its up direction, with right x up = normal.
    // That relation makes the corner order below counter-clockwise from outside, so a changed row
    // has to keep it.
    const float axes[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : axes) {
        // Number of vertices before this face, so it must be taken before the corners are added:
        // 0, 4, 8 and so on. Faces share no vertices because their normals differ, which makes 24
        // vertices and 36 indices for the box.
        const auto base = static_cast<unsigned short>(pos.size() / 3);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            // Half the normal plus or minus half of right and up. On the first face, corner (-1,
            // -1) becomes (0.5, -0.5, 0.5).
            for (int k = 0; k < 3; ++k) pos.push_back(0.5f * (f[0][k] + c[0] * f[1][k] + c[1] * f[2][k]));
            for (int k = 0; k < 3; ++k) normal.push_back(f[0][k]);
            uv.push_back((c[0] + 1) / 2);
            // Texture v runs down in glTF, so the upper corners (c[1] = 1) get v = 0.
            uv.push_back((1 - c[1]) / 2);
        }
        for (unsigned short i : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<unsigned short>(base + i));
    }
}

// A square column 0.4 wide from y = 0 to 2 (glTF axes) on two bones: "Root" at the origin and
// "Upper" at y = 1. Rings at y = 0 and 0.9 follow Root only (red), the ring at 1.0 both bones
// by half (white), rings at 1.1 and 2.0 Upper only (blue). Clips: "bend" turns Upper 90 degrees
// about +z in 1 s (linear), "idle" (looping) nods it 10 degrees and back, "lift" raises Root
// by 0.5 in one step at 0.5 s.
bool WriteSkinned(const char* path) {
    Builder b;
    b.model.asset.version = "2.0";
    b.model.asset.generator = "kestrel render test tool";
    tinygltf::Material mat;
    mat.name = "Arm";
    mat.pbrMetallicRoughness.baseColorFactor = {1, 1, 1, 1};
    // The triangles below are wound to face inwards, so the outside is seen only because both
    // sides are drawn.
    mat.doubleSided = true;
    b.model.materials.push_back(mat);

    const float rings[5] = {0, 0.9f, 1.0f, 1.1f, 2.0f};
    const float corners[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
    std::vector<float> pos, normal, color, weights;
    std::vector<unsigned short> joints, idx;
    // Corner k of ring r becomes vertex r * 4 + k, 20 in all; the index loops rely on this order.
    for (int r = 0; r < 5; ++r)
        for (const auto& c : corners) {
            pos.insert(pos.end(), {c[0], rings[r], c[1]});
            // 0.2828 is the distance of a corner from the axis (0.2 times the root of 2), so the
            // diagonal normal comes out about one long.
            normal.insert(normal.end(), {c[0] / 0.2828f, 0, c[1] / 0.2828f});
            // The share of Upper in this ring: 0, 0, 0.5, 1, 1 from bottom to top. Root gets the
            // rest, so the weights add up to 1.
            const float up = r < 2 ? 0.f : r == 2 ? 0.5f : 1.f;
            color.insert(color.end(), {r == 2 ? 1.f : 1 - up, r == 2 ? 1.f : 0.f, r == 2 ? 1.f : up, 1.f});
            // These count within the skin's joint list, not the nodes: 0 is Root and 1 is Upper.
            // The two spare slots have weight 0.
            joints.insert(joints.end(), {0, 1, 0, 0});
            weights.insert(weights.end(), {1 - up, up, 0, 0});
        }
    for (unsigned short r = 0; r < 4; ++r)
        for (unsigned short k = 0; k < 4; ++k) {
            // One side between ring r and the next, as two triangles. The remainder closes the
            // ring: r = 1, k = 3 gives a = 7, b2 = 4, c = 11, d = 8.
            const auto a = static_cast<unsigned short>(r * 4 + k), b2 = static_cast<unsigned short>(r * 4 + (k + 1) % 4);
            const auto c = static_cast<unsigned short>(a + 4), d = static_cast<unsigned short>(b2 + 4);
            idx.insert(idx.end(), {a, b2, d, a, d, c});
        }
    // Caps the ends: vertices 0 to 3 are the bottom ring, 16 to 19 the top one.
    idx.insert(idx.end(), {0, 2, 1, 0, 3, 2, 16, 17, 18, 16, 18, 19});

    tinygltf::Primitive p;
    p.attributes["POSITION"] = b.Floats(pos, TINYGLTF_TYPE_VEC3, 3, true);
    p.attributes["NORMAL"] = b.Floats(normal, TINYGLTF_TYPE_VEC3, 3);
    p.attributes["COLOR_0"] = b.Floats(color, TINYGLTF_TYPE_VEC4, 4);
    p.attributes["JOINTS_0"] = b.Shorts(joints, TINYGLTF_TYPE_VEC4, 4);
    p.attributes["WEIGHTS_0"] = b.Floats(weights, TINYGLTF_TYPE_VEC4, 4);
    p.indices = b.Indices(idx);
    p.material = 0;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.name = "Arm";
    mesh.primitives.push_back(p);
    b.model.meshes.push_back(mesh);

    tinygltf::Node arm, skinNode, root, upper;
    arm.name = "Arm";
    arm.children = {1, 2};
    skinNode.name = "Skin";
    skinNode.mesh = 0;
    skinNode.skin = 0;
    root.name = "Root";
    root.children = {3};
    upper.name = "Upper";
    upper.translation = {0, 1, 0};
    // The order sets the node numbers (Arm 0, Skin 1, Root 2, Upper 3) that the children, the
    // skin's joints and the clips below use.
    b.model.nodes = {arm, skinNode, root, upper};
    tinygltf::Skin skin;
    skin.name = "Arm";
    skin.joints = {2, 3};
    skin.skeleton = 2;
    // One column-major matrix per joint, in the order of skin.joints. Upper's moves points down by
    // 1 to undo its rest position, so the mesh is unchanged at rest. At the end of "bend" the
    // middle of the top, y = 2, becomes y = 1 in Upper's space, turns to x = -1 and lands at (-1,
    // 1, 0).
    skin.inverseBindMatrices = b.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                         1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1},
                                        TINYGLTF_TYPE_MAT4, 16);
    b.model.skins.push_back(skin);
    tinygltf::Scene scene;
    scene.nodes = {0};
    b.model.scenes.push_back(scene);
    b.model.defaultScene = 0;

    // Adds an animation with one sampler and one channel. There must be comps values for each
    // time. The parameter path is the animated property and hides the output path of the enclosing
    // function.
    auto clip = [&](const char* name, int node, const char* path, const char* interp, const std::vector<float>& times,
                    const std::vector<float>& values, int type, int comps, bool loop) {
        tinygltf::Animation a;
        a.name = name;
        tinygltf::AnimationSampler s;
        s.input = b.Floats(times, TINYGLTF_TYPE_SCALAR, 1, true);
        s.output = b.Floats(values, type, comps);
        s.interpolation = interp;
        a.samplers.push_back(s);
        tinygltf::AnimationChannel c;
        c.sampler = 0;
        c.target_node = node;
        c.target_path = path;
        a.channels.push_back(c);
        // Core glTF has no field for looping, so the wish travels in the animation's extras, for a
        // reader that looks for it.
        if (loop) {
            tinygltf::Value::Object extras;
            extras["loop"] = tinygltf::Value(true);
            a.extras = tinygltf::Value(extras);
        }
        b.model.animations.push_back(a);
    };
    // Quaternions are stored x, y, z, w and hold the sine and cosine of half the angle: 45 degrees
    // for h, 5 degrees for n and nw.
    const float h = 0.70710678f, n = 0.08715574f, nw = 0.99619470f;  // 90 and 10 degrees about z
    clip("bend", 3, "rotation", "LINEAR", {0, 1}, {0, 0, 0, 1, 0, 0, h, h}, TINYGLTF_TYPE_VEC4, 4, false);
    // The last key equals the first, so the loop repeats without a jump.
    clip("idle", 3, "rotation", "LINEAR", {0, 1, 2}, {0, 0, 0, 1, 0, 0, n, nw, 0, 0, 0, 1}, TINYGLTF_TYPE_VEC4, 4, true);
    // STEP holds a key until the next one. The third key repeats the second and only stretches the
    // clip to 1 s.
    clip("lift", 2, "translation", "STEP", {0, 0.5f, 1}, {0, 0, 0, 0, 0.5f, 0, 0, 0.5f, 0}, TINYGLTF_TYPE_VEC3, 3, false);

    // Copied only now, because each accessor above still added bytes. As the first buffer it is
    // the number 0 that the views name.
    tinygltf::Buffer buffer;
    buffer.data = b.data;
    b.model.buffers.push_back(buffer);
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers, leave out pretty printing and write binary glTF, so the
    // result is one file.
    return writer.WriteGltfSceneToFile(&b.model, path, true, true, false, true);
}

}  // namespace

// Returns 0 when the file was written, 1 when it could not be, and 2 for wrong arguments, which
// includes three arguments without --skinned in the middle.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--skinned") == 0) {
        if (WriteSkinned(argv[2])) return 0;
        std::fprintf(stderr, "make_test_model: cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_model [--skinned] OUT.glb\n");
        return 2;
    }
    Builder b;
    b.model.asset.version = "2.0";
    b.model.asset.generator = "kestrel render test tool";

    // A 4x4 picture: top half red, bottom half white (rows top first, as in PNG).
    tinygltf::Image image;
    image.name = "sign";
    image.width = 4;
    image.height = 4;
    image.component = 4;
    image.bits = 8;
    image.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image.mimeType = "image/png";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool top = y < 2;
            image.image.insert(image.image.end(), {255, static_cast<unsigned char>(top ? 0 : 255), static_cast<unsigned char>(top ? 0 : 255), 255});
        }
    b.model.images.push_back(image);
    tinygltf::Sampler sampler;
    // Nearest sampling keeps the edge between red and white sharp, with no pink between them.
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    b.model.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.source = 0;
    texture.sampler = 0;
    b.model.textures.push_back(texture);

    // First material pushed, so it is number 0, which the box asks for; the sign becomes number 1
    // for the plane.
    tinygltf::Material skin;
    skin.name = "Skin";
    skin.pbrMetallicRoughness.baseColorFactor = {0.2, 0.8, 0.3, 1};
    b.model.materials.push_back(skin);
    tinygltf::Material sign;
    sign.name = "Sign";
    sign.doubleSided = true;
    sign.pbrMetallicRoughness.baseColorTexture.index = 0;
    sign.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
    b.model.materials.push_back(sign);
    // glTF wants each extension that is used listed here as well as on the material. The empty
    // object on the material is enough to switch lighting off.
    b.model.extensionsUsed.push_back("KHR_materials_unlit");

    std::vector<float> pos, normal, uv;
    std::vector<unsigned short> idx;
    Box(pos, normal, uv, idx);
    const int box = b.Mesh("Box", pos, normal, uv, idx, 0);
    // A square facing +z, the picture upright.
    const int plane = b.Mesh("Plane", {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0},
                             {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 1, 1, 1, 0, 0, 0}, {0, 1, 2, 0, 2, 3}, 1);

    tinygltf::Node body;
    body.name = "Body";
    body.mesh = box;
    body.translation = {0, 0, 0.5};
    // Head is node 1 in the list below. As a child it is placed relative to Body, so at rest it
    // stands at (0, 1.25, 0.5).
    body.children = {1};
    tinygltf::Node head;
    head.name = "Head";
    head.mesh = plane;
    head.translation = {0, 1.25, 0};
    head.rotation = {0, 0.3826834, 0, 0.9238795};  // 45 degrees about +y
    b.model.nodes = {body, head};
    tinygltf::Scene scene;
    scene.name = "Scene";
    scene.nodes = {0};
    b.model.scenes.push_back(scene);
    b.model.defaultScene = 0;

    tinygltf::Animation idle;
    idle.name = "idle";
    tinygltf::AnimationSampler s0;
    s0.input = b.Floats({0, 1.5f}, TINYGLTF_TYPE_SCALAR, 1, true);
    // An animated translation replaces the node's own, so both keys repeat z = 0.5 to keep Body in
    // place. It rises from y = 0 to 0.25, with 0.125 at 0.75 s, and carries Head along.
    s0.output = b.Floats({0, 0, 0.5f, 0, 0.25f, 0.5f}, TINYGLTF_TYPE_VEC3, 3);
    s0.interpolation = "LINEAR";
    idle.samplers.push_back(s0);
    tinygltf::AnimationChannel c0;
    c0.sampler = 0;
    c0.target_node = 0;
    c0.target_path = "translation";
    idle.channels.push_back(c0);
    b.model.animations.push_back(idle);

    // Has to follow the animation's accessors, which still add to data.
    tinygltf::Buffer buffer;
    buffer.data = b.data;
    b.model.buffers.push_back(buffer);

    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToFile(&b.model, argv[1], true, true, false, true)) {
        std::fprintf(stderr, "make_test_model: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
