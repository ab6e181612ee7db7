// Skinned glTF models: bones and weights imported, the mesh bent by its bones (CPU and GPU
// agree), bounds that follow the pose, and the model's clips played by Animator and Animation.
#include <cmath>

#include "RenderFixture.h"
#include "platform/animation/Animation.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/log/Log.h"
#include "platform/render/Model.h"
#include "platform/render/ModelImporter.h"
#include "platform/render/ModelInstance.h"

using namespace render_test;

namespace {

const std::string kArm = std::string(KESTREL_TEST_FIXTURES) + "/skinned_arm.glb";

// Returns the model, so it can only use EXPECT: the fatal ASSERT macros of GoogleTest need a void
// function. A failed load therefore comes back as null, and every test repeats ASSERT_TRUE(model)
// before it uses the result.
std::shared_ptr<Model> LoadArm() {
    std::string error;
    auto model = ModelImporter::LoadFile(kArm, error);
    EXPECT_TRUE(model) << error;
    return model;
}

// Plain pointers into one instantiated tree. They own nothing and are good only while the objects
// of that tree live.
struct Arm {
    SceneObject* root = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    Transform* lower = nullptr;
    Transform* upper = nullptr;
};

// Looks the parts up by their paths from the instantiated root. The skin stays null when its node
// or its renderer is missing, so that a test can stop at ASSERT_TRUE(arm.skin) with a clear
// failure.
Arm Build(const Model& model) {
    Arm a;
    a.root = model.Instantiate();
    SceneObject* skinObject = a.root->FindChild("Arm/Skin");
    a.skin = skinObject ? skinObject->GetComponent<SkinnedMeshRenderer>() : nullptr;
    a.lower = &a.root->FindChild("Arm/Root")->transform();
    a.upper = &a.root->FindChild("Arm/Root/Upper")->transform();
    return a;
}

// Ring r of the fixture (0..4 from the bottom): vertices 4r..4r+3.
int Ring(int vertex) { return vertex / 4; }

class SkinnedModelTest : public ::testing::Test {
protected:
    // Each frame advances 1/60 s, which lets the tests turn frame counts into clip time: 30 frames
    // are 0.5 s. GoogleTest makes a new fixture, and so a new engine, for every test.
    Engine engine{Engine::Options{1.f / 60.f}};
};

TEST_F(SkinnedModelTest, ImportGivesASkinnedRendererWithItsBonesAndTheClips) {
    auto model = LoadArm();
    ASSERT_TRUE(model);
    Arm arm = Build(*model);
    ASSERT_TRUE(arm.skin);
    EXPECT_FALSE(arm.skin->GetComponent<MeshRenderer>()) << "a skinned mesh is not drawn twice";
    ASSERT_EQ(arm.skin->bones.size(), 2u);
    // The order counts as well as the content, because bind poses are matched to bones by index:
    // bindposes()[1] below is read as the one of Upper.
    EXPECT_EQ(arm.skin->bones[0].get(), arm.lower);
    EXPECT_EQ(arm.skin->bones[1].get(), arm.upper);
    EXPECT_EQ(arm.skin->rootBone.get(), arm.lower);
    const Mesh& mesh = *arm.skin->sharedMesh;
    // One entry per vertex: five rings of four vertices make 20.
    ASSERT_EQ(mesh.boneWeights().size(), 20u);
    ASSERT_EQ(mesh.bindposes().size(), 2u);
    // A bind pose takes a point of the mesh into the space of its bone, so the pivot of Upper, (0,
    // 1, 0), has to land at height 0.
    EXPECT_NEAR(mesh.bindposes()[1].MultiplyPoint3x4(Vector3(0, 1, 0)).y, 0, 1e-6) << "Upper's bind space starts at y = 1";
    // Vertex 9 is in ring 9 / 4 = 2, the one ring shared by both bones, so here the sum of two
    // real weights is tested.
    const BoneWeight& mid = mesh.boneWeights()[9];
    EXPECT_FLOAT_EQ(mid.weight[0] + mid.weight[1], 1);
    ASSERT_EQ(model->clips.size(), 3u);
    EXPECT_EQ(model->clips[0]->name(), "bend");
    EXPECT_FLOAT_EQ(model->clips[0]->length, 1);
    // Curve paths are relative to the instantiated root and use the same form that Build passes to
    // FindChild.
    EXPECT_EQ(model->clips[0]->curves[0].path, "Arm/Root/Upper");
    EXPECT_TRUE(model->FindClip("idle")->isLooping()) << "the loop flag of the animation's extras";
    EXPECT_FALSE(model->FindClip("bend")->isLooping());
    auto* source = arm.root->GetComponent<ModelInstance>();
    ASSERT_TRUE(source) << "the built tree offers the clips";
    EXPECT_EQ(source->clips().size(), 3u);
}

TEST_F(SkinnedModelTest, TurningAJointMovesExactlyTheVerticesWeightedToIt) {
    auto model = LoadArm();
    ASSERT_TRUE(model);
    Arm arm = Build(*model);
    ASSERT_TRUE(arm.skin);
    // Refers to the shared mesh, which stays unposed because BakeMesh writes into a mesh of its
    // own. It serves as the reference for all three poses.
    const auto& rest = arm.skin->sharedMesh->vertices();
    Mesh baked;
    arm.skin->BakeMesh(baked);
    // In the bind pose each bone's movement cancels its bind pose, so baking has to give back the
    // rest vertices.
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR((baked.vertices()[i] - rest[i]).magnitude(), 0, 1e-5) << i;

    const Quaternion turn = Quaternion::Euler(0, 0, 90);
    arm.upper->SetLocalRotation(turn);
    arm.skin->BakeMesh(baked);
    const Vector3 pivot(0, 1, 0);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // The expected place is worked out without the skinning code. For example (0, 2, 0) is (0,
        // 1, 0) above the pivot, the turn makes that (-1, 0, 0), and the vertex ends at (-1, 1,
        // 0).
        const Vector3 turned = pivot + turn * (rest[i] - pivot);
        Vector3 expected;
        // The ring alone decides the weights: vertex 11 is in ring 2 and moves half way, vertex 12
        // is in ring 3 and moves fully. The half is an average of the two positions, not a turn by
        // half the angle.
        switch (Ring(static_cast<int>(i))) {
            case 0:
            case 1: expected = rest[i]; break;                      // Root only: not moved at all
            case 2: expected = (rest[i] + turned) * 0.5f; break;    // half each
            default: expected = turned;                             // Upper only: turned with it
        }
        EXPECT_NEAR((baked.vertices()[i] - expected).magnitude(), 0, 1e-5) << "vertex " << i;
    }
    // Turning the lower bone carries everything, its child bone included.
    arm.upper->SetLocalRotation(Quaternion::identity);
    // Root pivots at the origin, so no offset is needed in the expected value. With Upper back at
    // identity both bones make the same movement, and the shared ring must follow it as rigidly as
    // the others.
    arm.lower->SetLocalRotation(turn);
    arm.skin->BakeMesh(baked);
    for (std::size_t i = 0; i < rest.size(); ++i)
        EXPECT_NEAR((baked.vertices()[i] - turn * rest[i]).magnitude(), 0, 1e-5) << "vertex " << i;
}

TEST_F(SkinnedModelTest, BoundsFollowThePose) {
    auto model = LoadArm();
    ASSERT_TRUE(model);
    Arm arm = Build(*model);
    ASSERT_TRUE(arm.skin);
    const Bounds rest = arm.skin->localBounds();
    EXPECT_NEAR(rest.max().y, 2, 1e-4);
    EXPECT_NEAR(rest.min().y, 0, 1e-4);
    arm.upper->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // Read straight after the joint is set, with no frame or bake in between: the bounds have to
    // come from the current pose and not from a cached one.
    const Bounds bent = arm.skin->localBounds();
    Mesh baked;
    arm.skin->BakeMesh(baked);
    // Containing every baked vertex only shows that the box is big enough. The two limits after
    // the loop show that it also shrank in height and grew sideways.
    for (const Vector3& v : baked.vertices()) {
        EXPECT_TRUE(bent.Contains(v)) << v.x << ", " << v.y << ", " << v.z;
    }
    EXPECT_LT(bent.max().y, 1.25f) << "the raised part came down";
    // Takes the larger of both sides, so the check does not depend on which way the arm falls.
    EXPECT_GT(std::max(std::fabs(bent.min().x), std::fabs(bent.max().x)), 0.9f) << "and went sideways";
    // `bent` is in local space and was taken before the move, so the difference between the two
    // centres is the move itself.
    arm.root->transform().SetPosition(Vector3(5, 0, 0));
    EXPECT_NEAR(arm.skin->bounds().center.x - bent.center.x, 5, 1e-4) << "world bounds move with the object";
}

TEST_F(SkinnedModelTest, ModelClipsPlayThroughAnimatorAndAnimation) {
    auto model = LoadArm();
    ASSERT_TRUE(model);
    Arm arm = Build(*model);
    auto* animator = arm.root->AddComponent<Animator>();
    std::string error;
    // The controller holds clip names only and is given no model, so the names have to be resolved
    // through the tree the Animator sits on. The state listed first plays without being asked for.
    animator->controller = AnimatorController::FromJson(nlohmann::json::parse(R"({"layers": [{"states": [
        {"name": "bend", "clip": "bend"}, {"name": "idle", "clip": "idle"}]}]})"), "arm", error);
    ASSERT_TRUE(animator->controller) << error;
    // 30 frames are half of the one-second clip, so half of its 90 degrees.
    engine.RunFrames(30);
    EXPECT_NEAR(Quaternion::Angle(arm.upper->localRotation(), Quaternion::Euler(0, 0, 45)), 0, 0.05f);
    // Now 1.5 s in. A looping clip would be half way again, at 45 degrees; this one does not loop
    // and stays at 90.
    engine.RunFrames(60);
    EXPECT_NEAR(Quaternion::Angle(arm.upper->localRotation(), Quaternion::Euler(0, 0, 90)), 0, 0.05f) << "held at its end";
    EXPECT_FLOAT_EQ(animator->ClipLength("bend"), 1);
    // The frame after this lets the Animator go before Animation drives the same joints.
    Destroy(animator);
    engine.Frame();

    auto* anim = arm.root->AddComponent<Animation>();
    EXPECT_TRUE(anim->Play("lift"));
    // 29 frames are about 0.483 s and 31 about 0.517 s. Checking on both sides of the key, and not
    // on the frame that meets it, keeps rounding of the time out of the result.
    engine.RunFrames(29);
    EXPECT_FLOAT_EQ(arm.lower->localPosition().y, 0) << "a step key holds until its time";
    engine.RunFrames(2);
    EXPECT_FLOAT_EQ(arm.lower->localPosition().y, 0.5f);
}

TEST_F(SkinnedModelTest, AModelUnderAnObjectNeverActiveIsBuiltAndPosedToo) {
    auto model = LoadArm();
    ASSERT_TRUE(model);
    SceneObject* dino = SceneObject::Create("dino");
    SceneObject* body = SceneObject::Create("body");
    SceneObject* skele = SceneObject::Create("skele");
    body->transform().SetParent(&dino->transform(), false);
    skele->transform().SetParent(&dino->transform(), false);
    skele->SetActive(false);  // hidden before its model wakes: its tree is not built yet
    body->AddComponent<ModelInstance>()->model = model;
    skele->AddComponent<ModelInstance>()->model = model;
    // Makes sure the case is the intended one: if the hidden tree existed already, the checks
    // below would prove nothing about building it.
    ASSERT_FALSE(skele->FindChild("Arm/Root/Upper"));
    // Opened before the Animator exists, so that a warning given while it binds its clip would be
    // caught too.
    ScopedLogCapture log;
    auto* animator = dino->AddComponent<Animator>();
    std::string error;
    animator->controller = AnimatorController::FromJson(
        nlohmann::json::parse(R"({"layers": [{"states": [{"name": "bend", "clip": "bend"}]}]})"), "arm", error);
    // One frame more than the clip's second, so both models should hold the end pose. The Animator
    // sits above them, and the same curve path has to be found under each.
    engine.RunFrames(61);
    for (SceneObject* m : {body, skele}) {
        SceneObject* upper = m->FindChild("Arm/Root/Upper");
        ASSERT_TRUE(upper) << m->name();
        EXPECT_NEAR(Quaternion::Angle(upper->transform().localRotation(), Quaternion::Euler(0, 0, 90)), 0, 0.05f) << m->name();
    }
    EXPECT_TRUE(log->Texts(LogLevel::Warning).empty());
}

class SkinnedRenderTest : public RenderTest {};

TEST_F(SkinnedRenderTest, TheGpuDrawsTheMeshInEachPose) {
    auto model = LoadArm();
    ASSERT_TRUE(model);
    Arm arm = Build(*model);
    ASSERT_TRUE(arm.skin);
    Camera* cam = MakeCamera("cam", Vector3(0, 1, -4), Color::black);
    // Predicts where the tip is drawn: the CPU bakes the current pose, and the camera maps the
    // centre of the top ring, vertices 16 to 19, to pixels. Comparing that pixel with the picture
    // is what shows that CPU and GPU agree.
    auto tipOnScreen = [&] {
        Mesh baked;
        arm.skin->BakeMesh(baked);
        Vector3 tip;
        for (int i = 16; i < 20; ++i) tip += baked.vertices()[static_cast<std::size_t>(i)] * 0.25f;
        // Pulls the point 5% towards the origin, so that the sampled pixel lies on the arm and not
        // on its very edge: (0, 2, 0) becomes (0, 1.9, 0).
        tip = arm.skin->transform().TransformPoint(tip + (Vector3(0, 0, 0) - tip) * 0.05f);
        return cam->WorldToScreenPoint(tip);
    };
    // Asks for a clear lead of one channel and not for an exact colour, so shading may vary. Black
    // fails both tests.
    auto isBlue = [](Color32 c) { return c.b > 60 && c.b > c.r + 40 && c.b > c.g + 40; };
    auto isRed = [](Color32 c) { return c.r > 60 && c.r > c.b + 40 && c.r > c.g + 40; };

    const Vector3 restTip = tipOnScreen();
    // A point low on the arm, which the upper joint does not move, so the same pixel can be
    // checked in both pictures.
    const Vector3 base = cam->WorldToScreenPoint(arm.skin->transform().TransformPoint(Vector3(0, 0.3f, 0)));
    auto rest = Frame();
    Keep("skinned_rest");
    const Color32 atTip = rest->GetPixel(static_cast<int>(restTip.x), static_cast<int>(restTip.y));
    EXPECT_TRUE(isBlue(atTip)) << Text(atTip) << " the upper part stands up";
    EXPECT_TRUE(isRed(rest->GetPixel(static_cast<int>(base.x), static_cast<int>(base.y))));

    arm.upper->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    const Vector3 bentTip = tipOnScreen();
    // Fatal, because the checks below expect black at the old tip and blue at the new one, which
    // makes sense only if the two pixels are well apart.
    ASSERT_GT(std::fabs(bentTip.x - restTip.x), 20) << "the tip moves across the picture";
    auto bent = Frame();
    Keep("skinned_bent");
    EXPECT_PRED2(Same, bent->GetPixel(static_cast<int>(restTip.x), static_cast<int>(restTip.y)), Color32(0, 0, 0, 255))
        << "nothing is left where the tip was";
    const Color32 newTip = bent->GetPixel(static_cast<int>(bentTip.x), static_cast<int>(bentTip.y));
    EXPECT_TRUE(isBlue(newTip)) << Text(newTip) << " the tip is drawn where the bones put it";
    EXPECT_TRUE(isRed(bent->GetPixel(static_cast<int>(base.x), static_cast<int>(base.y)))) << "the lower part stays";
}

}  // namespace
