/*
 * Sends the gaze messages straight to two scene buttons, without a pointer, and runs enough frames
 * for their fades and moves to finish. The messages act at once on flags and faces, while
 * transparency and positions change over the following frames. A second selection plays the change
 * backwards, and the tests send the leaving message in between, as a real gaze would. The selected
 * flags are static, so the fixture clears them after a test.
 */
#include <gtest/gtest.h>

#include "AllTypes.h"
#include "EngineModules.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/log/Log.h"
#include "vr/trex_btn.h"
#include "vr/trex_view.h"

using namespace platform;

namespace {

class TrexButtonsTest : public ::testing::Test {
protected:
    ~TrexButtonsTest() override {
        trex_btn::Kn = false;
        trex_view::KnView = false;
    }
    SceneObject* Model(const char* name) {
        SceneObject* root = SceneObject::Create(name);
        for (const char* part : {"Body", "Head"}) {
            SceneObject* p = SceneObject::Create(part);
            p->transform().SetParent(&root->transform(), false);
            // Each part gets a material of its own, so fading one does not fade another through a
            // shared one.
            p->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        }
        return root;
    }
    SceneObject* Child(SceneObject* parent, const char* name) {
        SceneObject* o = SceneObject::Create(name);
        o->transform().SetParent(&parent->transform(), false);
        return o;
    }
    // Looks at the first renderer found below the model and takes it to stand for both parts.
    static float Alpha(SceneObject* model) {
        return model->GetComponentInChildren<Renderer>()->sharedMaterial()->color().a;
    }
    static float Mode(SceneObject* model) {
        auto m = model->GetComponentInChildren<Renderer>()->sharedMaterial();
        // A material without the mode property counts as 0, opaque.
        return m->HasProperty("_Mode") ? m->GetFloat("_Mode") : 0;
    }

    Engine engine{Engine::Options{0.125f}};
    kestrel_test::Modules modules{engine};
    kestrel_test::AllTypes types;
    ScopedLogCapture log;
};

TEST_F(TrexButtonsTest, TheSkinButtonFadesToTheSkeletonAndBack) {
    SceneObject* skin = Model("Skin");
    SceneObject* skele = Model("Skeleton");
    SceneObject* button = SceneObject::Create("BTN_1");
    SceneObject* highlight = Child(button, "Highlight");
    highlight->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
    SceneObject* faceSkin = Child(button, "Skin face");
    SceneObject* faceSkel = Child(button, "Skeleton face");
    auto* b = button->AddComponent<trex_btn>();
    b->trexSkin = skin;
    b->trexSkele = skele;
    b->bSkin = faceSkin;
    b->bSkel = faceSkel;
    // The starting faces, modes and alphas have to be in place after this one frame.
    engine.Frame();
    EXPECT_TRUE(faceSkin->activeSelf());
    EXPECT_FALSE(faceSkel->activeSelf());
    EXPECT_FLOAT_EQ(Mode(skin), 0) << "the body starts opaque";
    EXPECT_FLOAT_EQ(Mode(skele), 2);
    EXPECT_FLOAT_EQ(Alpha(skele), 0) << "the skeleton starts invisible";

    button->BroadcastMessage("sebelumkena");
    // Half a second: the highlight is on its way, neither invisible nor solid.
    engine.RunFrames(4);
    const float raised = highlight->GetComponent<Renderer>()->sharedMaterial()->color().a;
    EXPECT_LT(raised, 1.f);
    EXPECT_GT(raised, 0.f);

    button->BroadcastMessage("kena");
    EXPECT_TRUE(trex_btn::Kn);
    EXPECT_FALSE(b->sblmKn);
    // No frame has run since the message, so these changes have to happen in the handler itself.
    EXPECT_FLOAT_EQ(highlight->GetComponent<Renderer>()->sharedMaterial()->color().a, 0);
    EXPECT_FALSE(faceSkin->activeSelf());
    EXPECT_TRUE(faceSkel->activeSelf());
    EXPECT_FLOAT_EQ(Mode(skin), 2);
    engine.RunFrames(40);  // 5 s: the skeleton is there, the body a ghost
    EXPECT_FALSE(b->transSkel);
    EXPECT_FLOAT_EQ(Mode(skele), 0) << "opaque once it is nearly there";
    EXPECT_LT(Alpha(skin), 0.4f) << "the body fades as far as the skeleton's fade goes";

    // The same message selects in both directions: the second kena, after the leave, brings the
    // body back.
    button->BroadcastMessage("gajadikena");
    EXPECT_FALSE(trex_btn::Kn);
    button->BroadcastMessage("kena");
    EXPECT_TRUE(faceSkin->activeSelf());
    engine.RunFrames(40);
    EXPECT_FALSE(b->transSkin);
    EXPECT_FLOAT_EQ(Mode(skin), 0) << "the body is opaque again";
}

TEST_F(TrexButtonsTest, TheBirdViewButtonLiftsTheRigAndBringsItDown) {
    SceneObject* rig = SceneObject::Create("CBCam");
    SceneObject* panel = SceneObject::Create("Buttons");
    // The buttons' resting place: the climb moves x to -63 and z to -30, the descent brings x back
    // to about -45, and y stays 3.
    panel->transform().SetLocalPosition({-45, 3, 8});
    SceneObject* button = Child(panel, "BTN_2");
    SceneObject* bird = Child(button, "Bird");
    SceneObject* norm = Child(button, "Normal");
    auto* v = button->AddComponent<trex_view>();
    v->bBird = bird;
    v->bNorm = norm;
    v->CBCam = &rig->transform();
    engine.Frame();
    EXPECT_TRUE(bird->activeSelf());
    EXPECT_FALSE(norm->activeSelf());

    button->BroadcastMessage("kena");
    EXPECT_TRUE(trex_view::KnView);
    EXPECT_TRUE(norm->activeSelf());
    engine.RunFrames(80);  // 10 s
    // Checked with a margin, as the motion need only come near its goal in the time given.
    EXPECT_NEAR(rig->transform().localPosition().y, 145, 0.5);
    EXPECT_NEAR(rig->transform().localPosition().z, -20, 0.5);
    EXPECT_NEAR(panel->transform().localPosition().x, -63, 0.5);
    EXPECT_NEAR(panel->transform().localPosition().z, -30, 0.5);
    EXPECT_NEAR(panel->transform().localScale().x, 2, 0.05);
    EXPECT_FLOAT_EQ(panel->transform().localPosition().y, 3) << "the panel keeps its height";

    button->BroadcastMessage("gajadikena");
    button->BroadcastMessage("kena");
    EXPECT_TRUE(bird->activeSelf());
    engine.RunFrames(80);
    // The descent ends itself once the rig is low enough, so the panel need only be near its old
    // place and gets a wider margin of 1.
    EXPECT_FALSE(v->transbNorm) << "the descent stops below 5";
    EXPECT_LE(rig->transform().localPosition().y, 5);
    EXPECT_NEAR(panel->transform().localPosition().x, -45, 1);
    EXPECT_NEAR(panel->transform().localScale().x, 1, 0.05);
}

}  // namespace
