// glTF models: what the importer makes of the fixture (nodes, conversion to the engine's
// left-handed frame, materials, animations), bad files refused, and the model drawn and lit.
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Light.h"
#include "platform/log/Log.h"
#include "platform/render/Model.h"
#include "platform/render/ModelImporter.h"
#include "platform/render/ModelInstance.h"

using namespace render_test;

namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(KESTREL_TEST_FIXTURES) + "/test_model.glb";

// Returns null on failure. EXPECT only records the failure and lets the caller go on, so each test
// has to assert the model before using it.
std::shared_ptr<Model> LoadFixture() {
    std::string error;
    auto model = ModelImporter::LoadFile(kFixture, error);
    EXPECT_TRUE(model) << error;
    return model;
}

TEST(ModelImporterTest, NodesMeshesAndMaterialsComeOverInTheEnginesFrame) {
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name(), "test_model");
    // The sizes are asserted, not just expected, because the lines below index into these vectors.
    ASSERT_EQ(model->nodes.size(), 2u);
    ASSERT_EQ(model->roots, std::vector<int>{0});
    const ModelNode& body = model->nodes[0];
    const ModelNode& head = model->nodes[1];
    EXPECT_EQ(body.name, "Body");
    EXPECT_EQ(body.children, std::vector<int>{1});
    // glTF's +z (towards the viewer) is the engine's -z.
    EXPECT_NEAR(body.position.z, -0.5f, 1e-6f);
    // Only z changes sign between the two frames; heights stay as they are.
    EXPECT_NEAR(head.position.y, 1.25f, 1e-6f);
    // 45 degrees about +y in a right-handed frame turns the other way here.
    EXPECT_NEAR(head.rotation.eulerAngles().y, 315.f, 1e-3f);

    ASSERT_EQ(model->meshes.size(), 2u);
    const Mesh& box = *model->meshes[0].primitives.at(0).mesh;
    // 36 indices are the 12 triangles of a box, which leaves 2 of the model's 14 for the rest.
    EXPECT_EQ(box.triangles().size(), 36u);
    EXPECT_EQ(box.normals().size(), box.vertices().size());
    EXPECT_EQ(model->triangleCount(), 14);
    // Faces still face out: each normal agrees with the clockwise winding of its triangles.
    for (std::size_t t = 0; t < box.triangles().size(); t += 3) {
        const Vector3 a = box.vertices()[box.triangles()[t]], b = box.vertices()[box.triangles()[t + 1]],
                      c = box.vertices()[box.triangles()[t + 2]];
        // Negating z mirrors the mesh and so turns the winding round, and the importer must
        // reorder each triangle to make up for it. For a face towards -z, a = (0, 0, 0), b = (0,
        // 1, 0), c = (1, 0, 0) runs clockwise for a viewer on that side and the cross product is
        // (0, 0, -1), along the normal. Without the reordering the dot product would be negative.
        const Vector3 face = Vector3::Cross(b - a, c - a);
        EXPECT_GT(Vector3::Dot(face, box.normals()[box.triangles()[t]]), 0) << "triangle " << t / 3;
    }

    ASSERT_EQ(model->materials.size(), 2u);
    const Material& skin = *model->materials[0];
    EXPECT_EQ(skin.shader(), "Standard");
    EXPECT_NEAR(skin.color().g, 0.8f, 1e-6f);
    // 2 hides back faces and 0, as on the sign below, hides none.
    EXPECT_FLOAT_EQ(skin.GetFloat("_Cull"), 2);
    const Material& sign = *model->materials[1];
    EXPECT_EQ(sign.shader(), "Unlit/Texture") << "KHR_materials_unlit";
    EXPECT_FLOAT_EQ(sign.GetFloat("_Cull"), 0) << "double-sided";
    // The material hands out the base texture type; the cast gives access to the pixels and is
    // null if the texture is of another kind.
    auto tex = std::dynamic_pointer_cast<Texture2D>(sign.mainTexture());
    ASSERT_TRUE(tex);
    // The picture's top rows are red; our rows run bottom up.
    EXPECT_EQ(tex->GetPixel(0, 3), Color32(255, 0, 0, 255));
    EXPECT_EQ(tex->GetPixel(0, 0), Color32(255, 255, 255, 255));
    EXPECT_EQ(tex->filterMode, FilterMode::Point);
}

TEST(ModelImporterTest, AnimationsAreKeptAsConvertedChannels) {
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    const ModelAnimation* idle = model->FindAnimation("idle");
    ASSERT_TRUE(idle);
    EXPECT_FLOAT_EQ(idle->duration, 1.5f);
    ASSERT_EQ(idle->channels.size(), 1u);
    const AnimationChannel& c = idle->channels[0];
    EXPECT_EQ(c.node, 0);
    EXPECT_EQ(c.path, AnimationChannel::Path::Translation);
    EXPECT_EQ(c.interpolation, AnimationChannel::Interpolation::Linear);
    EXPECT_EQ(c.times, (std::vector<float>{0, 1.5f}));
    // Three floats a key, laid end to end: (0, 0, -0.5) at 0 s and (0, 0.25, -0.5) at 1.5 s, so
    // the body rises by a quarter unit. The z is already converted, matching the node's own
    // position; left as in the file it would throw the body to the other side when the animation
    // plays.
    EXPECT_EQ(c.values, (std::vector<float>{0, 0, -0.5f, 0, 0.25f, -0.5f}));
    // An unknown name gives null, not an error.
    EXPECT_EQ(model->FindAnimation("roar"), nullptr);
}

class ModelFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        dir = fs::temp_directory_path() / ("kestrel-models-" + std::to_string(::getpid()));
        fs::create_directories(dir / "models");
        // Placed one level above the models folder, so "../secret.bin" names a file that exists
        // and has the 64 bytes the model declares. A refusal then comes from where the file lies,
        // not from its being absent or short.
        std::ofstream(dir / "secret.bin") << std::string(64, 'x');
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is closed at the end of its statement, so the bytes are on disk before
    // the path is handed back. Binary mode keeps them unchanged.
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / "models" / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir;
};

TEST_F(ModelFilesTest, BadFilesAreRefusedWithAReason) {
    std::ifstream in(kFixture, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string glb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that the 120-byte cut below really shortens the file.
    ASSERT_GT(glb.size(), 200u);
    // Twelve bytes hold a single three-float position. The overrun case claims 100 of them, 1200
    // bytes, from this buffer.
    const std::string buffer12 = R"("buffers": [{"byteLength": 12, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAA"}])";
    // The order matters: the end of the test picks outside.gltf as cases[3].
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // part of the error
    } cases[] = {
        {"empty.glb", "", "empty"},
        {"garbage.gltf", "this is not a model", ""},
        {"truncated.glb", glb.substr(0, 120), ""},
        {"outside.gltf",
         R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 64, "uri": "../secret.bin"}]})", "outside the model's folder"},
        {"overrun.gltf",
         R"({"asset": {"version": "2.0"}, )" + buffer12 +
             R"(, "bufferViews": [{"buffer": 0, "byteLength": 12}],
              "accessors": [{"bufferView": 0, "componentType": 5126, "count": 100, "type": "VEC3"}],
              "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})",
         "runs past its buffer"},
        {"badindex.gltf",
         R"({"asset": {"version": "2.0"},
              "buffers": [{"byteLength": 14, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAABQA="}],
              "bufferViews": [{"buffer": 0, "byteLength": 12}, {"buffer": 0, "byteOffset": 12, "byteLength": 2}],
              "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"},
                            {"bufferView": 1, "componentType": 5123, "count": 1, "type": "SCALAR"}],
              "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}]})",
         "index 5 is past the 1 vertices"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by an earlier file cannot satisfy the
        // checks. The error has to name the file as well as give the reason.
        std::string error;
        auto model = ModelImporter::LoadFile(Write(c.name, c.bytes), error);
        EXPECT_FALSE(model) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(ModelImporter::LoadFile((dir / "missing.glb").string(), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
    // The same bytes from memory never reach for files at all.
    EXPECT_FALSE(ModelImporter::LoadFromMemory(cases[3].bytes, "outside.gltf", error));
    // The intact bytes load by the same route, so the refusal just above is not a refusal of
    // everything given from memory.
    EXPECT_TRUE(ModelImporter::LoadFromMemory(glb, "fixture", error)) << error;
}

class ModelRenderTest : public RenderTest {};

TEST_F(ModelRenderTest, TheModelIsVisibleAndLitFromTheLightsSide) {
    auto model = LoadFixture();
    ASSERT_TRUE(model);
    std::vector<SceneObject*> nodes;
    // The vector is filled in the order of the model's own nodes, so index 0 is Body and 1 is
    // Head.
    SceneObject* root = model->Instantiate(nullptr, &nodes);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(root->name(), "test_model");
    EXPECT_EQ(nodes[1]->parent(), nodes[0]) << "Head under Body";
    EXPECT_TRUE(nodes[0]->GetComponent<MeshRenderer>());

    Camera* cam = MakeCamera("cam", Vector3(0, 0.6f, -4), Color::black);
    SceneObject* sun = SceneObject::Create("sun");
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    // The front faces -z, straight against the light, so it gets the light in full.
    sun->transform().SetEulerAngles(Vector3(0, 0, 0));  // shining along +z: onto the box's front
    // A global setting; RenderTest::SetUp resets it for the next test.
    RenderSettings::ambientLight = Color(0.2f, 0.2f, 0.2f, 1);

    // Worked out once and used for both frames, as neither the camera nor the model moves between
    // them.
    const Vector3 boxFront = cam->WorldToScreenPoint(nodes[0]->transform().TransformPoint(Vector3(0, 0, -0.5f)));
    auto lit = Frame();
    Keep("model_lit");
    const Color32 front = lit->GetPixel(static_cast<int>(boxFront.x), static_cast<int>(boxFront.y));
    // The base colour (0.2, 0.8, 0.3) times 1 from the light plus 0.2 ambient is about (61, 245,
    // 92). Green ends at 0.96, just short of clamping, so all three channels still show the
    // factor.
    EXPECT_TRUE(Near(front, Color32(0.2f * 1.2f * 255, 0.8f * 1.2f * 255, 0.3f * 1.2f * 255, 255), 4)) << Text(front)
        << " base colour times light and ambient";

    sun->transform().SetEulerAngles(Vector3(0, 180, 0));  // from behind: the front is in shadow
    auto shaded = Frame();
    // A face turned from the light must get nothing from it, not a negative share: 0.2 of the base
    // colour is about (10, 41, 15).
    const Color32 dark = shaded->GetPixel(static_cast<int>(boxFront.x), static_cast<int>(boxFront.y));
    EXPECT_TRUE(Near(dark, Color32(0.2f * 0.2f * 255, 0.8f * 0.2f * 255, 0.3f * 0.2f * 255, 255), 3)) << Text(dark)
        << " ambient only";

    // The sign above the box, unlit and upright: red top, white bottom.
    const Vector3 signTop = cam->WorldToScreenPoint(nodes[1]->transform().TransformPoint(Vector3(0, 0.3f, 0)));
    const Vector3 signBottom = cam->WorldToScreenPoint(nodes[1]->transform().TransformPoint(Vector3(0, -0.3f, 0)));
    // Read from the frame lit from behind: with ambient light alone a lit material would show red
    // as about 51, not 255. Both points lie on the head's y axis, so its 45-degree turn does not
    // move them.
    EXPECT_PRED2(Same, shaded->GetPixel(static_cast<int>(signTop.x), static_cast<int>(signTop.y)), Color32(255, 0, 0, 255));
    EXPECT_PRED2(Same, shaded->GetPixel(static_cast<int>(signBottom.x), static_cast<int>(signBottom.y)),
                 Color32(255, 255, 255, 255));
}

TEST_F(ModelRenderTest, SceneFilesPlaceModelsThroughResources) {
    const fs::path content = fs::temp_directory_path() / ("kestrel-model-content-" + std::to_string(::getpid()));
    fs::create_directories(content / "Resources" / "Models");
    // The scene names the model by its path under Resources without the extension, so this copy is
    // what "res:Models/fixture" finds.
    fs::copy_file(kFixture, content / "Resources" / "Models" / "fixture.glb", fs::copy_options::overwrite_existing);
    FolderOptions folders;
    folders.contentDir = content;
    Folders::Configure(folders);
    // The cache outlives a change of folders, so it is emptied before the load and again before
    // the folder is deleted.
    Resources::ClearCache();
    const auto scene = nlohmann::json::parse(R"({"objects": [
        {"name": "Dino", "components": [{"type": "ModelInstance", "fields": {"model": "res:Models/fixture"}}]}]})");
    engine.scenes().LoadFromJson("models", scene, LoadSceneMode::Single);
    SceneObject* dino = SceneObject::Find("Dino");
    ASSERT_TRUE(dino);
    SceneObject* body = dino->FindChild("Body");
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->FindChild("Head"));
    // NodeObject takes the index of a node in the model, where 1 is Head.
    EXPECT_EQ(dino->GetComponent<ModelInstance>()->NodeObject(1), body->FindChild("Head"));
    Resources::ClearCache();
    // Folder settings are global too; default options replace the ones that point at the temporary
    // content.
    Folders::Configure({});
    fs::remove_all(content);
}

}  // namespace
