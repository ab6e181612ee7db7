#include <gtest/gtest.h>

#include "content/DinoEntry.h"
#include "content/SceneRecords.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"
#include "platform/core/Transform.h"

using namespace platform;
using TesselKit::Assets::DinoEntry;

namespace {

struct RecordHolder : Component {
    std::vector<LangObjEntry> entries;
    BtnVO vo;
    std::vector<DinoEntry> dinos;
    static void Describe(TypeInfo<RecordHolder>& t) {
        t.Field("entries", &RecordHolder::entries).Field("vo", &RecordHolder::vo).Field("dinos", &RecordHolder::dinos);
    }
};

}  // namespace

[[maybe_unused]] const bool kRecordHolderRegistered = (::platform::TypeRegistry::Instance().Register<RecordHolder>("RecordHolder"), true);

namespace {

bool Near(const Vector3& a, const Vector3& b) {
    return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f;
}

TEST(SceneRecordsTest, RecordsLoadFromSceneFilesByTheirFieldNames) {
    Engine engine{Engine::Options{1.f / 60.f}};
    const auto json = nlohmann::json::parse(R"({
      "name": "Root",
      "components": [{"type": "RecordHolder", "fields": {
        "entries": [{"lang": "jpn", "obj": "/Root/Jpn"}, {"lang": "ara", "obj": "/Root/Ara"}],
        "vo": {"btnOn": "/Root/On", "btnOff": "/Root/Off"},
        "dinos": [{"dinoObj": "/Root/Jpn", "isEdu": true, "rotation": [0, 90, 0], "position": [1, 2, 3], "scale": [2, 2, 2]}]}}],
      "children": [{"name": "Jpn"}, {"name": "Ara"}, {"name": "On"}, {"name": "Off"}]})");
    auto root = SceneFile::BuildObject(json, "records.json");
    auto* holder = root->GetComponent<RecordHolder>();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->entries.size(), 2u);
    EXPECT_EQ(holder->entries[1].lang, "ara");
    ASSERT_TRUE(holder->entries[1].obj);
    EXPECT_EQ(holder->entries[1].obj->name(), "Ara");
    EXPECT_EQ(holder->vo.btnOn->name(), "On");
    EXPECT_EQ(holder->vo.btnOff->name(), "Off");
    ASSERT_EQ(holder->dinos.size(), 1u);
    EXPECT_TRUE(holder->dinos[0].isEdu);
    EXPECT_EQ(holder->dinos[0].dinoObj->name(), "Jpn");
    EXPECT_TRUE(Near(holder->dinos[0].position, {1, 2, 3}));
}

TEST(DinoEntryTest, RecordsThePoseAndTheEducationalTagAndRestoresThePose) {
    Engine engine{Engine::Options{1.f / 60.f}};
    SceneObject* dino = SceneObject::Create("trex");
    dino->SetTag("edu");
    Transform& t = dino->transform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({0, 90, 0});
    t.SetLocalScale({2, 2, 2});
    DinoEntry entry(dino);
    EXPECT_TRUE(entry.isEdu);
    EXPECT_FALSE(DinoEntry(SceneObject::Create("plain")).isEdu);

    t.SetLocalPosition({9, 9, 9});
    t.SetLocalEulerAngles({0, 180, 0});
    t.SetLocalScale({5, 5, 5});
    entry.RstTransform();
    EXPECT_TRUE(Near(t.localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(t.localEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(Near(t.localScale(), {2, 2, 2}));

    // Showing keeps the current pose; hiding puts the recorded one back first.
    t.SetLocalPosition({7, 7, 7});
    entry.SetActive(true);
    EXPECT_TRUE(Near(t.localPosition(), {7, 7, 7}));
    EXPECT_TRUE(dino->activeSelf());
    entry.SetActive(false);
    EXPECT_TRUE(Near(t.localPosition(), {1, 2, 3}));
    EXPECT_FALSE(dino->activeSelf());
}

TEST(DinoEntryTest, AnEntryWhoseObjectIsGoneDoesNothing) {
    Engine engine{Engine::Options{1.f / 60.f}};
    SceneObject* dino = SceneObject::Create("trex");
    DinoEntry entry(dino);
    Destroy(dino);
    engine.Frame();
    EXPECT_FALSE(entry.dinoObj);
    entry.SetActive(false);
    entry.RstTransform();
    DinoEntry empty(nullptr);
    EXPECT_FALSE(empty.isEdu);
    empty.SetActive(true);
}

}  // namespace
