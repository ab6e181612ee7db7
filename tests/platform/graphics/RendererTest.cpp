/*
 * Checks materials, meshes and the renderers that use them: when a renderer copies a shared
 * material, how materials are read from JSON and from files, how triangles are wound, and how
 * bounds follow the transform. Objects are created in the fixture's engine, either directly or
 * through a scene document. Folders and the Resources cache outlast a test, so the one that
 * redirects them puts the old options back and clears the cache at both ends.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/folders/Folders.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteRenderer.h"
#include "platform/graphics/Texture.h"
#include "platform/log/Log.h"

using namespace platform;

namespace {

void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << got << " vs " << want;
    EXPECT_NEAR(got.y, want.y, tol) << got << " vs " << want;
    EXPECT_NEAR(got.z, want.z, tol) << got << " vs " << want;
}

class RendererTest : public ::testing::Test {
protected:
    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(RendererTest, MaterialGetterCopiesOnceAndLeavesTheSharedAssetAlone) {
    auto shared = std::make_shared<Material>("Blur");
    shared->SetName("Menu");
    shared->SetFloat("_BlurAmount", 1);
    auto* a = SceneObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = SceneObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // The first material() call clones the shared one for this renderer alone, so changes made
    // through it cannot reach b, which draws with the same asset.
    std::shared_ptr<Material> own = a->material();
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->name(), "Menu (Instance)");
    EXPECT_EQ(own->shader(), "Blur");
    EXPECT_EQ(a->material(), own) << "the copy is made once";
    EXPECT_EQ(a->sharedMaterial(), own) << "the copy is what the renderer draws with";
    own->SetFloat("_BlurAmount", 0.25f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_BlurAmount"), 1);
    EXPECT_EQ(b->sharedMaterial(), shared);

    // A new shared material makes the next material() copy again.
    auto other = std::make_shared<Material>();
    // Assigning a shared material drops the private copy, and the next material() call clones the
    // new one. SetMaterial below differs: the given object counts as already owned and is returned
    // as it is.
    a->SetSharedMaterial(other);
    EXPECT_NE(a->material(), other);
    // An assigned material is taken as the renderer's own.
    auto mine = std::make_shared<Material>();
    a->SetMaterial(mine);
    EXPECT_EQ(a->material(), mine);

    // Without any material a default one is made rather than failing.
    auto* c = SceneObject::Create("c")->AddComponent<MeshRenderer>();
    ASSERT_NE(c->material(), nullptr);
    EXPECT_TRUE(c->material()->HasProperty("_Color"));

    // The list form follows the same rule for each slot: the first materials() call copies both,
    // and a second returns the same two pointers.
    b->SetSharedMaterials({shared, other});
    auto copies = b->materials();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(copies[0], shared);
    EXPECT_NE(copies[1], other);
    EXPECT_EQ(b->materials(), copies);
}

TEST_F(RendererTest, MaterialProperties) {
    Material m;
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_BlurAmount"));
    // Reading a property that was never set gives 0 without adding it.
    EXPECT_FLOAT_EQ(m.GetFloat("_BlurAmount"), 0);
    EXPECT_EQ(m.color(), Color::white);
    // Remembered so the test can show that a setter raises the version, which lets a holder of the
    // material notice a change by comparing numbers.
    const auto v = m.version();
    m.SetFloat("_BlurAmount", 0.5f);
    EXPECT_TRUE(m.HasProperty("_BlurAmount"));
    EXPECT_GT(m.version(), v);
    m.SetColor(Color(1, 0, 0, 0.3f));
    EXPECT_FLOAT_EQ(m.GetColor("_Color").a, 0.3f);
    // A missing colour reads as clear, unlike _Color, which a new material already has as white.
    EXPECT_EQ(m.GetColor("_Missing"), Color::clear);
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetMainTexture(tex);
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
}

TEST_F(RendererTest, MaterialDocuments) {
    std::string error;
    auto m = Material::FromJson(nlohmann::json::parse(
                                    R"({"shader": "Blur", "color": [0, 1, 0], "floats": {"_BlurAmount": 0.75},
                                        "colors": {"_Rim": "#FF000080"}})"),
                                error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_EQ(m->shader(), "Blur");
    // Three numbers are enough for a colour; alpha then becomes 1.
    EXPECT_EQ(m->color(), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_BlurAmount"), 0.75f);
    // The last pair of hex digits is alpha: 0x80 is 128, about 0.5.
    EXPECT_NEAR(m->GetColor("_Rim").a, 128 / 255.f, 1e-6f);

    struct Bad {
        const char* text;
        const char* where;
    };
    // Each entry pairs a bad document with text the error must contain, which is the path of the
    // offending key where there is one. A misspelt key such as "shadr" is an error too and is not
    // skipped.
    const Bad bad[] = {
        {R"([1, 2])", "object"},
        {R"({"floats": {"_BlurAmount": "x"}})", "floats._BlurAmount"},
        {R"({"colors": {"_Rim": [1]}})", "colors._Rim"},
        {R"({"shadr": "Blur"})", "shadr"},
        {R"({"mainTexture": 3})", "mainTexture"},
    };
    for (const Bad& b : bad) {
        // Emptied so that a message from the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_EQ(Material::FromJson(nlohmann::json::parse(b.text), error), nullptr) << b.text;
        EXPECT_NE(error.find(b.where), std::string::npos) << error;
    }
}

// Materials load from .mat files and scene files refer to them.
TEST_F(RendererTest, MaterialFilesThroughResourcesAndSceneFiles) {
    // The options belong to the whole process, so the current ones are kept and only contentDir is
    // replaced in a copy.
    const FolderOptions saved = Folders::Options();
    FolderOptions options = saved;
    options.contentDir = std::filesystem::path(KESTREL_TEST_FIXTURES) / "content";
    Folders::Configure(options);
    // Drops assets cached from the earlier folder, so the loads below read the fixture files.
    Resources::ClearCache();

    auto blur = Resources::Load<Material>("Materials/Blur");
    ASSERT_NE(blur, nullptr);
    EXPECT_FLOAT_EQ(blur->GetFloat("_BlurAmount"), 1);
    EXPECT_FLOAT_EQ(blur->color().a, 0.5f);
    EXPECT_EQ(blur->GetColor("_Tint"), Color(1, 0, 0, 1));
    {
        ScopedLogCapture log;
        EXPECT_EQ(Resources::Load<Material>("Materials/Broken"), nullptr);
        // A broken file is reported with exactly one log line, and Load returns null.
        ASSERT_EQ(log->Texts().size(), 1u);
        EXPECT_NE(log->Texts()[0].find("floats._BlurAmount"), std::string::npos) << log->Texts()[0];
    }

    const auto scene = nlohmann::json::parse(R"({"objects": [
      {"name": "Menu", "components": [
        {"type": "MeshFilter", "fields": {"primitive": "Quad"}},
        {"type": "MeshRenderer", "fields": {"sharedMaterial": "res:Materials/Blur", "sortingOrder": 3}}]}]})");
    engine.scenes().LoadFromJson("menu", scene, LoadSceneMode::Single);
    auto* r = SceneObject::Find("/Menu")->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    // Compares pointers: the "res:" reference in the scene yields the very material loaded above,
    // not a second copy of it.
    EXPECT_EQ(r->sharedMaterial(), blur);
    EXPECT_EQ(r->sortingOrder, 3);
    EXPECT_EQ(SceneObject::Find("/Menu")->GetComponent<MeshFilter>()->mesh, Mesh::Primitive("Quad"));

    Folders::Configure(saved);
    // Keeps materials from the fixture folder out of later tests.
    Resources::ClearCache();
}

TEST_F(RendererTest, PrimitiveBoundsAndWinding) {
    struct Case {
        std::shared_ptr<Mesh> mesh;
        Vector3 size;
    };
    // The primitives are one unit across and centred on the origin. The quad is flat, so its depth
    // is 0.
    const Case cases[] = {{Mesh::CreateQuad(), {1, 1, 0}}, {Mesh::CreateCube(), {1, 1, 1}}, {Mesh::CreateSphere(), {1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh->name());
        ExpectNear(c.mesh->bounds().center, Vector3::zero);
        ExpectNear(c.mesh->bounds().size(), c.size);
        const auto& v = c.mesh->vertices();
        const auto& n = c.mesh->normals();
        const auto& t = c.mesh->triangles();
        ASSERT_EQ(n.size(), v.size());
        // Normals and texture coordinates run parallel to the vertices, one for each, which is why
        // the loop below can index normals with triangle indices.
        ASSERT_EQ(c.mesh->uv().size(), v.size());
        ASSERT_FALSE(t.empty());
        ASSERT_EQ(t.size() % 3, 0u);
        // Clockwise seen from the front: (b - a) x (c - a) points the way the normals do.
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vector3 face = Vector3::Cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            // The cross product is zero when two corners coincide or all three lie on one line,
            // and such a triangle has no facing to test.
            ASSERT_GT(face.sqrMagnitude(), 0.f) << "degenerate triangle " << i / 3;
            // Adds the normals of all three corners, because on the sphere a single corner's
            // normal differs from the direction of the face.
            EXPECT_GT(Vector3::Dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.f) << "triangle " << i / 3;
        }
    }
    EXPECT_EQ(Mesh::CreateQuad()->normals()[0], Vector3::back);  // faces a camera looking along +Z
    // Asking twice for the same name returns the same mesh, so a change to it would show wherever
    // it is used. An unknown name gives null.
    EXPECT_EQ(Mesh::Primitive("Cube"), Mesh::Primitive("Cube"));
    EXPECT_EQ(Mesh::Primitive("Torus"), nullptr);

    Mesh m;
    m.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Refused because two indices do not make a triangle; the next list is refused because index 3
    // is past the last of three vertices.
    EXPECT_FALSE(m.SetTriangles({0, 1}));
    EXPECT_FALSE(m.SetTriangles({0, 1, 3}));
    // Edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), so the recalculated normal
    // points back. The order 0, 1, 2 would turn it round.
    EXPECT_TRUE(m.SetTriangles({0, 2, 1}));
    m.RecalculateNormals();
    ExpectNear(m.normals()[0], Vector3::back);
}

TEST_F(RendererTest, RendererBoundsFollowTheTransform) {
    SceneObject* o = SceneObject::Create("cube");
    o->AddComponent<MeshFilter>()->mesh = Mesh::CreateCube();
    auto* r = o->AddComponent<MeshRenderer>();
    o->transform().SetPosition({1, 2, 3});
    o->transform().SetLocalScale({2, 1, 1});
    o->transform().SetEulerAngles({0, 90, 0});  // the long side now runs along z
    ExpectNear(r->bounds().center, {1, 2, 3});
    // The bounds are aligned with the world axes and are worked out after scale and rotation, so
    // the length of 2 moves from x to z.
    ExpectNear(r->bounds().size(), {1, 1, 2});
    o->transform().SetEulerAngles({0, 45, 0});
    // Each side of the turned 2 x 1 footprint adds its length times cos 45 to both axes: 1.414 +
    // 0.707 = 2.121.
    const float d = std::sqrt(2.f) * 1.5f;  // (2 + 1) / 2 on each of x and z
    ExpectNear(r->bounds().size(), {d, 1, d});

    SceneObject* s = SceneObject::Create("sprite");
    auto* sr = s->AddComponent<SpriteRenderer>();
    // Without a sprite the bounds are empty, and asking for them is still allowed.
    EXPECT_EQ(sr->bounds().size(), Vector3::zero);
    auto tex = std::make_shared<Texture2D>(200, 100);
    // The last argument is pixels per unit: 200 / 100 = 2 wide and 100 / 100 = 1 high. With the
    // pivot in the corner, the centre lies at (1, 0.5) from the object.
    sr->sprite = Sprite::Create(tex, Rect(0, 0, 200, 100), Vector2(0, 0), 100);  // 2 x 1 units, pivot bottom left
    ExpectNear(sr->bounds().center, {1, 0.5f, 0});
    ExpectNear(sr->bounds().size(), {2, 1, 0});
    // Flipping mirrors about the pivot and not the sprite's centre, so the span 0 to 2 becomes -2
    // to 0 and the centre moves to -1.
    sr->flipX = true;
    ExpectNear(sr->bounds().center, {-1, 0.5f, 0});
}

}  // namespace
