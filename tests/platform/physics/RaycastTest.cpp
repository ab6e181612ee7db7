/*
 * Casts rays into small scenes and checks what the physics world reports. The first test runs a
 * table: for each row it starts an engine, builds the scene, casts one ray and compares the name,
 * distance, point and normal of the hit, or expects a miss. The second test covers the query that
 * returns a list of hits, its order, its trigger filter and the removal of a destroyed collider.
 * Scenes are built after the engine exists, and the trigger setting is shared by all queries, so a
 * test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

using namespace platform;

namespace {

// Compares component by component within tol, and prints both whole vectors when one component is
// off.
void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << got << " vs " << want;
    EXPECT_NEAR(got.y, want.y, tol) << got << " vs " << want;
    EXPECT_NEAR(got.z, want.z, tol) << got << " vs " << want;
}

// With the default scale the box reaches 0.5 from its centre, which is why a box at z = 5 is
// expected to be hit at 4.5.
BoxCollider* Box(const std::string& name, Vector3 position, Vector3 euler = {}, Vector3 scale = Vector3::one) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(position);
    o->transform().SetEulerAngles(euler);
    o->transform().SetLocalScale(scale);
    return o->AddComponent<BoxCollider>();
}

// The default radius is 0.5, multiplied by the scale: scale 2 at z = 5 gives radius 1 and a hit at
// 4.
SphereCollider* Ball(const std::string& name, Vector3 position, Vector3 scale = Vector3::one) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(position);
    o->transform().SetLocalScale(scale);
    return o->AddComponent<SphereCollider>();
}

// One row of the table. When hit is null, distance and normal are not looked at. build is a
// function and not a ready scene, because the objects may be made only once the row's engine is
// running.
struct Case {
    const char* name;
    std::function<void()> build;
    Ray ray;
    float maxDistance;
    int layerMask;
    const char* hit;  // null: no hit
    float distance;
    Vector3 normal;
};

TEST(Raycast, Cases) {
    const float inf = Physics::kInfinity;
    const int all = Physics::kDefaultRaycastLayers;
    const Ray alongZ(Vector3::zero, Vector3::forward);
    // The distance limit is inclusive: the face at 4.5 is hit with a limit of 4.5 and missed with
    // 4.4. A ray that starts inside a shape reports nothing, as with the box at z = 0.2, which
    // spans -0.3 to 0.7. The off-centre ray meets a sphere of radius 1 at height 0.6, so it enters
    // sqrt(1 - 0.36) = 0.8 before the centre, at 4.2.
    const Case cases[] = {
        {"unit box", [] { Box("box", {0, 0, 5}); }, alongZ, inf, all, "box", 4.5f, {0, 0, -1}},
        {"box from the side", [] { Box("box", {0, 0, 5}); }, Ray({-5, 0, 5}, {1, 0, 0}), inf, all, "box", 4.5f, {-1, 0, 0}},
        // Scaled (4, 1, 1) and turned 90 degrees about y: 4 units long along z.
        {"rotated scaled box", [] { Box("box", {0, 0, 10}, {0, 90, 0}, {4, 1, 1}); }, alongZ, inf, all, "box", 8, {0, 0, -1}},
        {"rotated scaled box is thin across", [] { Box("box", {0, 0, 10}, {0, 90, 0}, {4, 1, 1}); },
         Ray({1, 0, 0}, Vector3::forward), inf, all, nullptr, 0, {}},
        {"box scaled by its parent",
         [] {
             // The box keeps its local values under the parent (false), so it lands at z = 10 with
             // depth 6. Its near face is at 10 - 3 = 7.
             BoxCollider* b = Box("box", {0, 0, 0});
             SceneObject* parent = SceneObject::Create("parent");
             parent->transform().SetLocalScale({1, 1, 6});
             parent->transform().SetPosition({0, 0, 10});
             b->transform().SetParent(&parent->transform(), false);
         },
         alongZ, inf, all, "box", 7, {0, 0, -1}},
        {"sphere scaled by 2", [] { Ball("ball", {0, 0, 5}, {2, 2, 2}); }, alongZ, inf, all, "ball", 4, {0, 0, -1}},
        {"sphere takes its largest scale", [] { Ball("ball", {0, 0, 5}, {1, 3, 1}); }, alongZ, inf, all, "ball", 3.5f, {0, 0, -1}},
        {"sphere off centre", [] { Ball("ball", {0, 0, 5}, {2, 2, 2}); }, Ray({0, 0.6f, 0}, Vector3::forward), inf, all,
         "ball", 5 - 0.8f, {0, 0.6f, -0.8f}},
        {"miss", [] { Box("box", {0, 0, 5}); }, Ray(Vector3::zero, Vector3::up), inf, all, nullptr, 0, {}},
        {"behind the origin", [] { Box("box", {0, 0, -5}); }, alongZ, inf, all, nullptr, 0, {}},
        {"origin inside the box", [] { Box("box", {0, 0, 0.2f}); }, alongZ, inf, all, nullptr, 0, {}},
        {"origin inside the sphere", [] { Ball("ball", {0, 0, 0.2f}); }, alongZ, inf, all, nullptr, 0, {}},
        {"beyond max distance", [] { Box("box", {0, 0, 5}); }, alongZ, 4.4f, all, nullptr, 0, {}},
        {"at max distance", [] { Box("box", {0, 0, 5}); }, alongZ, 4.5f, all, "box", 4.5f, {0, 0, -1}},
        {"layer left out by the mask",
         [] {
             // The near box would be hit at 2.5, but the mask has bit 8 cleared, so the ray passes
             // through it to the far box at 9 - 0.5.
             Box("near", {0, 0, 3})->gameObject().layer = 8;
             Box("far", {0, 0, 9});
         },
         alongZ, inf, ~(1 << 8), "far", 8.5f, {0, 0, -1}},
        {"Ignore Raycast layer left out by default", [] { Box("box", {0, 0, 5})->gameObject().layer = 2; }, alongZ, inf,
         all, nullptr, 0, {}},
        {"nearest first", [] {
             // Made in the order 7, 3, 5, so neither the first nor the last object made is the
             // right answer.
             Box("b7", {0, 0, 7});
             Box("b3", {0, 0, 3});
             Ball("b5", {0, 0, 5});
         },
         alongZ, inf, all, "b3", 2.5f, {0, 0, -1}},
        {"disabled collider", [] {
             // Switches off the component while its object stays active; the next row switches off
             // the whole object instead.
             Box("off", {0, 0, 3})->SetEnabled(false);
             Box("on", {0, 0, 6});
         },
         alongZ, inf, all, "on", 5.5f, {0, 0, -1}},
        {"inactive object", [] {
             Box("hidden", {0, 0, 3})->gameObject().SetActive(false);
             Box("shown", {0, 0, 6});
         },
         alongZ, inf, all, "shown", 5.5f, {0, 0, -1}},
        {"mesh collider is the box of the mesh", [] {
             // Scaled by 3, the quad reaches x = 1.5, so a ray at x = 1.4 still hits. It has no
             // depth, which puts the hit at its own z of 4.
             SceneObject* o = SceneObject::Create("quad");
             o->transform().SetPosition({0, 0, 4});
             o->transform().SetLocalScale({3, 3, 1});
             o->AddComponent<MeshFilter>()->mesh = Mesh::CreateQuad();
             o->AddComponent<MeshCollider>();
         },
         Ray({1.4f, 0, 0}, Vector3::forward), inf, all, "quad", 4, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per row keeps the objects of earlier rows out of the scene; otherwise the
        // rows that expect a miss would hit them.
        Engine engine{Engine::Options{1.f / 60.f}};
        c.build();
        RaycastHit hit;
        const bool got = Physics::Raycast(c.ray, hit, c.maxDistance, c.layerMask);
        if (!c.hit) {
            EXPECT_FALSE(got) << "hit " << (got ? hit.collider->gameObject().name() : "");
            continue;
        }
        // Leaves the whole test on a miss, because the checks below read hit.collider.
        ASSERT_TRUE(got);
        EXPECT_EQ(hit.collider->gameObject().name(), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // The expected point comes from the ray and the expected distance, so the table need not
        // hold it.
        ExpectNear(hit.point, c.ray.GetPoint(c.distance));
        ExpectNear(hit.normal, c.normal);
    }
}

TEST(Raycast, AllHitsNearestFirstAndTriggers) {
    Engine engine{Engine::Options{1.f / 60.f}};
    Box("b7", {0, 0, 7});
    Box("b3", {0, 0, 3});
    Ball("b5", {0, 0, 5});
    // The near faces along the ray are at 0.5 (zone), 2.5 (b3), 4.5 (b5) and 6.5 (b7). The
    // distance limits below pick from these.
    Box("zone", {0, 0, 1})->isTrigger = true;
    const Ray ray(Vector3::zero, Vector3::forward);
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.collider->gameObject().name());
        return out;
    };
    EXPECT_EQ(names(Physics::RaycastAll(ray)), (std::vector<std::string>{"zone", "b3", "b5", "b7"}));
    // The limit of 6 drops b7 at 6.5, and Ignore drops the zone even though triggers are reported
    // by default.
    EXPECT_EQ(names(Physics::RaycastAll(ray, 6.f, Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"b3", "b5"}));
    // Changes what a query without its own trigger argument does. The call after it passes
    // Collide, which wins over this setting.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(names(Physics::RaycastAll(ray, 4.f)), (std::vector<std::string>{"b3"}));
    EXPECT_EQ(names(Physics::RaycastAll(ray, 4.f, -1, QueryTriggerInteraction::Collide)),
              (std::vector<std::string>{"zone", "b3"}));
    // The setting is static and outlives the engine, so it must be restored for later tests. The
    // checks above are EXPECT, which do not return early and skip it.
    Physics::queriesHitTriggers = true;

    // A destroyed collider leaves the world with its object.
    Destroy(&SceneObject::Find("b3")->transform().gameObject());
    // Runs the frame that carries out the destruction; the query for the remaining objects has to
    // come after it.
    engine.Frame();
    EXPECT_EQ(names(Physics::RaycastAll(ray, Physics::kInfinity, -1, QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"b5", "b7"}));
    // A ray without a direction gives an empty list, even though colliders are present.
    EXPECT_TRUE(Physics::RaycastAll(Ray(Vector3::zero, Vector3::zero)).empty());
}

}  // namespace
