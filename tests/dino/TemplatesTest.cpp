// The shipped templates of every dinosaur: each loads with its models and controller, and the
// controller has what the action button and drive mode ask of it.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DinoTest.h"
#include "dino/MoveControl.h"
#include "dino/tap_dino.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace {

class TemplatesTest : public dino_test::DinoTest {};

TEST_F(TemplatesTest, EveryDinosaurLoadsWithItsModelsAndAControllerThatActsAndWalks) {
    // The ids come from the content's own list, so a dinosaur added there is tested without a
    // change here.
    std::ifstream in(dino_test::Content() / "dinosaurs.json");
    const auto list = nlohmann::json::parse(in)["dinosaurs"];
    // Without this lower bound an empty list would pass, since the loop would check nothing.
    ASSERT_GT(list.size(), 20u);
    platform::SceneObject* card = platform::SceneObject::Create("card");
    for (const auto& entry : list) {
        const std::string id = entry["id"];
        SCOPED_TRACE(id);
        auto tmpl = platform::Resources::Load<platform::Template>("Dino/Dinos/" + id);
        ASSERT_TRUE(tmpl);
        platform::SceneObject* dino = platform::Instantiate(tmpl, &card->transform());
        // On failure the last logged error becomes the message. The assertion ends the whole test
        // at the first template that cannot be instantiated, and the trace above names it.
        ASSERT_NE(dino, nullptr) << (log->Texts(platform::LogLevel::Error).empty() ? "" : log->Texts(platform::LogLevel::Error).back());
        auto* tap = dino->GetComponent<tap_dino>();
        ASSERT_NE(tap, nullptr);
        EXPECT_EQ(tap->_dinoName, id);
        // The checks below go through this reference, so a missing Animator has to end the test
        // here.
        ASSERT_TRUE(tap->anim);
        EXPECT_EQ(tap->anim->gameObject().name(), id + "_model");
        EXPECT_EQ(tap->anim->transform().parent(), &dino->transform()) << "drive mode reads the Animator's parent";
        EXPECT_TRUE(tap->anim->controller) << "res:Animators/" << id << ".controller";
        EXPECT_TRUE(tap->body && tap->skele);
        EXPECT_FALSE(tap->skele && tap->skele->activeSelf()) << "the skin shows first";
        EXPECT_GT(tap->metresPerUnit, 0.f);
        EXPECT_TRUE(dino->GetComponent<platform::Rigidbody>());
        EXPECT_TRUE(dino->GetComponent<MoveControl>());
        // Layer 0 must hold all four states, and the parameters are checked by name, because a
        // controller can load and still lack one of them.
        for (const char* state : {"idle", "action", "roar", "walk"}) EXPECT_TRUE(tap->anim->HasState(0, state)) << state;
        for (const char* p : {"idle", "jalan", "maju"}) EXPECT_TRUE(tap->anim->HasParameter(p)) << p;
        EXPECT_GT(tap->anim->ClipLength("roar"), 0.f) << "the model's clips are found";
        ASSERT_EQ(tap->aClip.size(), 3u) << "idle, roar and action sounds";
        for (const auto& clip : tap->aClip) EXPECT_TRUE(clip && clip->length() > 0);
        platform::Destroy(dino);
    }
    // Errors are checked once for the whole run, so one that a template logged without failing an
    // assertion still counts. The call to front() is evaluated only when the check fails, when the
    // list has an entry.
    engine.Frame();
    EXPECT_TRUE(log->Texts(platform::LogLevel::Error).empty()) << log->Texts(platform::LogLevel::Error).front();
}

}  // namespace
