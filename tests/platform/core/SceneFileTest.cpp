/*
 * Loads scenes from JSON and follows the values from text into component fields, object references
 * and assets, then back out through serialising, cloning and templates. Everything supplies fields
 * of many kinds, while Recorder shows whether a loaded component really came alive. Field names
 * come from Describe and type names from the registry, so the JSON in the tests has to match both.
 * Bad input must end in a SceneFileError and leave neither a scene nor an object behind.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Engine.h"
#include "platform/core/MathFields.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/folders/Folders.h"

using namespace platform;
using testing_support::Calls;
using testing_support::Recorder;
using nlohmann::json;

namespace {

// The values have a gap on purpose: 2 in the file must become Angry by its value, while its
// position in the list would be 1.
enum class Mood { Calm = 0, Angry = 2 };

// Not a component, only a struct with its own Describe, which lets a vector of it be read from an
// array of JSON objects.
struct Entry {
    static void Describe(TypeInfo<Entry>& t) { t.Field("key", &Entry::key).Field("weight", &Entry::weight); }
    std::string key;
    float weight = 0;
};

// The defaults differ from the values in kScene, so a field that was silently skipped shows up as
// a failed comparison. A key that is not listed in Describe is an error, not ignored.
struct Everything : Component {
    static void Describe(TypeInfo<Everything>& t) {
        t.Field("count", &Everything::count)
            .Field("speed", &Everything::speed)
            .Field("flag", &Everything::flag)
            .Field("title", &Everything::title)
            .Field("mood", &Everything::mood)
            .Field("offset", &Everything::offset)
            .Field("tint", &Everything::tint)
            .Field("numbers", &Everything::numbers)
            .Field("entries", &Everything::entries)
            .Field("buddy", &Everything::buddy)
            .Field("buddyRecorder", &Everything::buddyRecorder)
            .Field("text", &Everything::text);
    }
    int count = 1;
    float speed = 0.5f;
    bool flag = false;
    std::string title = "none";
    Mood mood = Mood::Calm;
    Vector3 offset;
    Color tint = Color::white;
    std::vector<int> numbers;
    std::vector<Entry> entries;
    Ref<SceneObject> buddy;
    // The file gives the path of an object here as well; the component is then picked from that
    // object by the type of the Ref.
    Ref<Recorder> buddyRecorder;
    // Written as a "res:" path in the file. The asset is shared, so copies of the component point
    // to the same one.
    std::shared_ptr<TextAsset> text;
};

}  // namespace

// Done during static initialisation, so the type name is known before the first test loads a
// scene.
[[maybe_unused]] const bool kEverythingRegistered = (::platform::TypeRegistry::Instance().Register<Everything>("Everything"), true);

namespace {

class SceneFileTest : public ::testing::Test {
protected:
    // Runs after the engine member is built. The cache is cleared once the content folder is set,
    // so assets come from the fixtures and not from what an earlier test loaded.
    void SetUp() override {
        FolderOptions options;
        options.contentDir = std::string(KESTREL_TEST_FIXTURES) + "/content";
        Folders::Configure(options);
        Resources::ClearCache();
        Calls().clear();
    }
    Engine engine{Engine::Options{1.f / 60.f}};
};

// Root's component refers to "/Root/Friend" before the file has described Friend, so references
// can only be resolved once the objects exist. The rotation is in degrees.
const char* kScene = R"({"objects": [
  {"name": "Root", "tag": "Player", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [{"type": "Everything", "fields": {
      "count": 7, "speed": 2.5, "flag": true, "title": "hello", "mood": 2, "offset": [1, 0, -1],
      "tint": "#FF000080", "numbers": [3, 1, 2], "entries": [{"key": "a", "weight": 1.5}],
      "buddy": "/Root/Friend", "buddyRecorder": "/Root/Friend", "text": "res:Data/hello"}}],
   "children": [
     {"name": "Friend", "components": [{"type": "Recorder", "fields": {"label": "friend"}}]}
   ]}
]})";

TEST_F(SceneFileTest, FieldsLoadFromTheFileAndRoundTrip) {
    engine.scenes().LoadFromJson("s", json::parse(kScene), LoadSceneMode::Single);
    SceneObject* root = SceneObject::Find("Root");
    ASSERT_NE(root, nullptr);
    auto* e = root->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 2.5f);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->title, "hello");
    EXPECT_EQ(e->mood, Mood::Angry);
    EXPECT_EQ(e->offset, Vector3(1, 0, -1));
    // The last two hex digits of the colour are its alpha: 80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(e->tint.a, 128 / 255.f, 1e-3);
    EXPECT_EQ(e->numbers, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(e->entries.size(), 1u);
    EXPECT_EQ(e->entries[0].key, "a");
    EXPECT_EQ(e->buddy.get(), root->FindChild("Friend"));
    ASSERT_TRUE(e->buddyRecorder);
    EXPECT_EQ(e->buddyRecorder->label, "friend");
    ASSERT_TRUE(e->text);
    EXPECT_EQ(e->text->text(), "hello from resources\n");
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_NEAR(root->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(root->transform().localScale(), Vector3(2, 2, 2));

    // Serialise and build again: the copy has the same values and its own references.
    json again = SceneFile::Serialize(*root);
    auto copy = SceneFile::BuildObject(again, "copy");
    auto* e2 = copy->GetComponent<Everything>();
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ(e2->count, 7);
    EXPECT_EQ(e2->numbers, e->numbers);
    EXPECT_EQ(e2->entries[0].weight, 1.5f);
    // The copy must point to its own Friend. A reference that was merely looked up in the loaded
    // scene would lead back to the original.
    EXPECT_EQ(e2->buddy.get(), copy->FindChild("Friend")) << "internal references follow the copy";
    // Compares pointers: the asset is shared between the two, not loaded a second time.
    EXPECT_EQ(e2->text, e->text);
    // The copy's reference leads to a different object but is written the same way, so references
    // inside a tree do not depend on which copy is serialised.
    EXPECT_EQ(SceneFile::Serialize(*copy), again);
}

TEST_F(SceneFileTest, InstantiatedCloneIsLiveAndIndependent) {
    engine.scenes().LoadFromJson("s", json::parse(kScene), LoadSceneMode::Single);
    SceneObject* root = SceneObject::Find("Root");
    // Drops the callbacks of the load, so the list below holds only those of the clone.
    Calls().clear();
    SceneObject* clone = Instantiate(*root);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "Root(Clone)");
    // The entries already carry the label "friend", so the fields are filled in before Awake runs.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"friend.Awake", "friend.OnEnable"}));
    clone->GetComponent<Everything>()->count = 99;
    EXPECT_EQ(root->GetComponent<Everything>()->count, 7);
    EXPECT_NEAR(clone->transform().position().x, 1, 1e-5);
}

TEST_F(SceneFileTest, TemplatesWithOverrides) {
    // An override key is the child's path, a colon and the component type; an empty path, as in
    // ":Everything", means the root of the template. The buddy override names an object outside
    // the template that the file lists only afterwards.
    json scene = json::parse(R"({"objects": [
      {"template": "res:Prefab/Box", "name": "BoxA", "transform": {"position": [5, 0, 0]},
       "overrides": {"Lid:Recorder": {"label": "lidA"}, ":Everything": {"count": 3, "buddy": "/Other"}}},
      {"name": "Other"}
    ]})");
    engine.scenes().LoadFromJson("s", scene, LoadSceneMode::Single);
    SceneObject* box = SceneObject::Find("BoxA");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetComponent<Everything>()->count, 3);
    // A field without an override keeps the template's value, even on a component where other
    // fields are overridden.
    EXPECT_EQ(box->GetComponent<Everything>()->title, "from template");
    EXPECT_EQ(box->GetComponent<Everything>()->buddy.get(), SceneObject::Find("Other"));
    EXPECT_EQ(box->FindChild("Lid")->GetComponent<Recorder>()->label, "lidA");
    EXPECT_EQ(box->transform().position(), Vector3(5, 0, 0));

    auto tmpl = Resources::Load<Template>("Prefab/Box");
    ASSERT_TRUE(tmpl);
    SceneObject* made = Instantiate(tmpl);
    ASSERT_NE(made, nullptr);
    // BoxA and its own Lid are alive at the same time, so this also shows that each instance
    // refers to its own child.
    EXPECT_EQ(made->GetComponent<Everything>()->buddyRecorder.get(), made->FindChild("Lid")->GetComponent<Recorder>());
}

TEST_F(SceneFileTest, BadFilesAreRejectedWholeWithWhereAndWhat) {
    // object and field must match the error exactly, while problem only has to occur in its text.
    // Both are empty where the error is not tied to a named object, as with the unknown key "nom".
    struct Case {
        const char* scene;
        const char* object;
        const char* field;
        const char* problem;
    };
    // A field is located by component index, type and name, as in
    // "components[0].Everything.count", and a nested object by its full path, "/A/B". Paths that
    // climb out with ".." and absolute paths are refused for templates; the asset field checks the
    // climbing kind.
    const std::vector<Case> cases = {
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/A", "components[0]", "unknown component type"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"count": "x"}}]}]})", "/A",
         "components[0].Everything.count", "expected an integer"},
        {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Everything", "fields": {"nothere": 1}}]}]}]})",
         "/A/B", "components[0].Everything.nothere", "no field"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"buddy": "/Missing"}}]}]})", "/A",
         "components[0].Everything.buddy", "no such object"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"offset": [1, 2]}}]}]})", "/A",
         "components[0].Everything.offset", "[x, y, z]"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"text": "res:Data/absent"}}]}]})",
         "/A", "components[0].Everything.text", "not found"},
        {R"({"objects": [{"nom": "A"}]})", "", "", "unknown key \"nom\""},
        {R"({"objects": [{"name": "A", "transform": {"position": [0, 0, "z"]}}]})", "/A", "transform.position", "[x, y, z]"},
        {R"({"objects": [{"template": "res:Prefab/Missing"}]})", "", "", "template \"res:Prefab/Missing\" not found"},
        {R"({"objects": [{"template": "res:../../../../etc/passwd"}]})", "", "", "outside the content folder"},
        {R"({"objects": [{"template": "stream:/etc/passwd"}]})", "", "", "outside the content folder"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Everything", "fields": {"text": "res:Data/../../x"}}]}]})",
         "/A", "components[0].Everything.text", "outside the content folder"},
        {R"([1, 2])", "", "", "a scene file is a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        Calls().clear();
        // A good object first: nothing of it may appear when the rest fails.
        json scene = json::parse(c.scene);
        // The last case is an array, and indexing it by "objects" would throw a JSON error before
        // the loader saw it. The inserted object shifts the object list only, so the expected
        // paths and component indices stay right.
        if (scene.is_object())
            scene["objects"].insert(scene["objects"].begin(),
                                    json::parse(R"({"name": "Good", "components": [{"type": "Recorder"}]})"));
        try {
            // The last argument is the file name that the error reports; the JSON itself carries
            // none.
            engine.scenes().LoadFromJson("bad", scene, LoadSceneMode::Additive, "bad.json");
            // Reached only when nothing was thrown. It records a failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "loaded a bad file";
        } catch (const SceneFileError& e) {
            EXPECT_EQ(e.file, "bad.json");
            EXPECT_EQ(e.objectPath, c.object);
            EXPECT_EQ(e.field, c.field);
            EXPECT_NE(e.problem.find(c.problem), std::string::npos) << e.what();
        }
        // The scene's name must not stay registered after the failure, not even for an empty
        // scene.
        EXPECT_EQ(engine.scenes().GetSceneByName("bad"), nullptr);
        EXPECT_EQ(SceneObject::Find("Good"), nullptr);
        EXPECT_TRUE(Calls().empty()) << "no component of a bad file ran";
    }
}

// However the JSON was made, objects nested without end (a tree far deeper than any file may be,
// a template that holds itself) are refused with an error, never built until the stack runs out.
TEST_F(SceneFileTest, ObjectsNestedWithoutEndAreRefused) {
    json deep = json::parse(R"({"name": "Leaf"})");
    // Builds the tree from the leaf outwards, one parent per round, so making it needs no
    // recursion.
    for (int i = 0; i < 3000; ++i) {
        json parent = {{"name", "N"}, {"children", json::array()}};
        // Moved, not copied: a copy would walk the whole tree built so far in every round.
        parent["children"].push_back(std::move(deep));
        deep = std::move(parent);
    }
    // The first tree is deep in its own JSON, far past the limit of 256. The second has a single
    // object and gets deep only as the template is expanded, so the limit has to count expanded
    // levels too.
    const std::vector<std::pair<const char*, json>> cases = {
        {"a tree 3,000 levels deep", json{{"objects", json::array({std::move(deep)})}}},
        {"a template inside itself", json::parse(R"({"objects": [{"template": "res:Prefab/Loop"}]})")},
    };
    for (const auto& [what, scene] : cases) {
        SCOPED_TRACE(what);
        try {
            engine.scenes().LoadFromJson("deep", scene, LoadSceneMode::Single, "deep.json");
            ADD_FAILURE() << "loaded objects nested without end";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find("objects nested more than 256 levels deep"), std::string::npos);
        }
        // The names to look for are those of the repeated objects; one found here would mean that
        // part of the tree was built before the refusal.
        EXPECT_EQ(SceneObject::Find("N"), nullptr);
        EXPECT_EQ(SceneObject::Find("Loop"), nullptr);
    }

    // A field value nested 200,000 levels deep: the error shows its start.
    const json deepValue = json::parse(R"({"objects": [{"name": "A", "transform": {"position": )" + std::string(200000, '[') +
                                       std::string(200000, ']') + "}}]}");
    try {
        engine.scenes().LoadFromJson("deep", deepValue, LoadSceneMode::Single, "deep.json");
        ADD_FAILURE() << "loaded a position that is no position";
    } catch (const SceneFileError& e) {
        EXPECT_EQ(e.field, "transform.position");
        // rfind with position 0 tests for a prefix. Only the start of the message is compared,
        // which is enough to show that the value is quoted from its first brackets.
        EXPECT_EQ(e.problem.rfind("expected [x, y, z], got [[[[", 0), 0u) << e.problem;
    }
}

}  // namespace
