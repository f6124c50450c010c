// Every field kind read from the forms people write, and carried over by cloning (write through
// the visitor, read back) with references inside the clone pointing into it.
#include <gtest/gtest.h>

#include "DataTestTypes.h"
#include "engine/data/Instantiate.h"
#include "engine/data/ObjectBuilder.h"

using namespace datatest;

namespace {

// Adds the successful way from a template file to a woken tree; the tests then read the fields of
// the result.
class DataFieldsTest : public DataFixture {
 protected:
  // Loads the template, builds it inside a build scope, lets Finish confirm the result and only
  // then wakes the tree. The returned root belongs to the fixture's world.
  SceneObject* Build(const std::string& path) {
    std::vector<DataError> errors;
    Template* t = database.LoadTemplate(path, errors);
    // EXPECT, since ASSERT can be used only in functions that return void.
    EXPECT_TRUE(t && t->Ok()) << Messages(errors);
    ObjectBuilder builder(world, database);
    SceneObject* root;
    {
      World::BuildScope scope(world);
      root = builder.BuildTemplate(*t, nullptr);
    }
    EXPECT_TRUE(builder.Finish()) << Messages(builder.Errors());
    world.WakeTrees({root});
    return root;
  }
};

// Gives a value to every field that TestKinds visits, in mixed forms: v2 is a list and v3 an
// object, and byLane has one key by name and one by number, where "2" is Lane::Right. The
// component refers to Rail and Rail/End, which are its object's own children, so the references
// need the whole tree to be built.
const char* kKinds = R"({
  // comments are allowed in asset files
  "name": "Kinds",
  "components": [{
    "type": "TestKinds",
    "flag": true, "count": -7, "speed": 2.5, "label": "héllo",
    "lane": "Right",
    "v2": [1, 2], "v3": {"x": 1, "y": 2, "z": 3}, "v4": [1, 2, 3, 4],
    "rotation": [0, 90, 0],
    "color": "#FF000080",
    "curve": [{"time": 0, "value": 0}, {"time": 1, "value": 2}],
    "gradient": {"mode": "Fixed", "colorKeys": [{"color": [0, 1, 0], "time": 0}], "alphaKeys": [{"alpha": 0.5, "time": 0}]},
    "mask": ["Player", "Enemy"],
    "list": [3, 1, 2],
    "byLane": {"Left": 1.5, "2": 3},
    "byName": {"a": 1, "b": 2},
    "jump": {"height": 4, "path": {"ref": "Rail/End"}},
    "states": {"Left": {"type": "TestState", "power": 1}, "Middle": {"type": "TestRunState", "power": 2, "speed": 9}},
    "target": {"ref": "Rail"},
    "probe": {"ref": "Rail/End", "component": "TestProbe"},
    "anchor": {"ref": "."},
    "targets": [{"ref": "Rail"}, null, {"ref": "Rail/End"}],
    "config": {"asset": "config/Game"},
    "spawn": {"template": "templates/Spawned"}
  }],
  "children": [{"name": "Rail", "children": [{"name": "End", "components": [{"type": "TestProbe", "value": 5}]}]}]
})";

TEST_F(DataFieldsTest, EveryKindReadsFromDataAndSurvivesACloneWithReferencesIntoTheClone) {
  File("templates/Kinds.json", kKinds);
  File("templates/Spawned.json", R"({"name": "Spawned"})");
  // Game and Easy fall back on each other, so loading one has to cope with meeting it again on the
  // way.
  File("config/Game.json", R"({"type": "TestConfig", "lives": 5, "fallback": {"asset": "config/Easy"}})");
  File("config/Easy.json", R"({"type": "TestConfig", "lives": 9, "fallback": {"asset": "config/Game"}})");
  SceneObject* root = Build("templates/Kinds");
  ASSERT_NE(root, nullptr);

  // Used for the original and for the clone. Rail and End are looked up under the object passed
  // in, so a clone whose references still pointed at the original's children would fail.
  auto check = [&](SceneObject& object) {
    SCOPED_TRACE(object.Name());
    auto* k = object.GetComponent<TestKinds>();
    ASSERT_NE(k, nullptr);
    // Find gives a transform or null, so it is tested before its object is taken.
    SceneObject* rail = object.GetTransform().Find("Rail") ? &object.GetTransform().Find("Rail")->Object() : nullptr;
    SceneObject* end = object.GetTransform().Find("Rail/End") ? &object.GetTransform().Find("Rail/End")->Object() : nullptr;
    // ASSERT leaves only this lambda, not the test around it.
    ASSERT_TRUE(rail && end);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->count, -7);
    EXPECT_FLOAT_EQ(k->speed, 2.5f);
    EXPECT_EQ(k->label, "héllo");
    EXPECT_EQ(k->lane, Lane::Right);
    EXPECT_EQ(k->v2, Vector2(1, 2));
    EXPECT_EQ(k->v3, Vector3(1, 2, 3));
    EXPECT_EQ(k->v4, Vector4(1, 2, 3, 4));
    EXPECT_EQ(k->rotation, Quaternion::Euler(0, 90, 0));
    // The last two digits are alpha: hex 80 is 128, out of 255.
    EXPECT_EQ(k->color, Color(1, 0, 0, 128 / 255.0f));
    EXPECT_FLOAT_EQ(k->curve.Evaluate(1), 2.0f);
    EXPECT_EQ(k->gradient.Mode(), GradientMode::Fixed);
    // With a single colour key and a single alpha key, the value is the same at any time, 0.5
    // included.
    EXPECT_EQ(k->gradient.Evaluate(0.5f), Color(0, 1, 0, 0.5f));
    // Bits follow the order of the layers in kProject: Player is 2 and Enemy is 3, which makes 4 +
    // 8 = 12.
    EXPECT_EQ(k->mask.value, (1u << 2) | (1u << 3));
    EXPECT_EQ(k->list, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(k->byLane, (std::map<Lane, float>{{Lane::Left, 1.5f}, {Lane::Right, 3.0f}}));
    EXPECT_EQ(k->byName, (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_FLOAT_EQ(k->jump.height, 4);
    EXPECT_EQ(k->jump.path.Get(), end);
    // The size is checked first because operator[] below would add a missing key.
    ASSERT_EQ(k->states.size(), 2u);
    EXPECT_EQ(k->states[Lane::Left]->power, 1);
    // The base pointer must still hold the derived type after cloning; a copy made as a plain
    // TestState would lose speed.
    auto* run = dynamic_cast<TestRunState*>(k->states[Lane::Middle].get());
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->power, 2);
    EXPECT_FLOAT_EQ(run->speed, 9);
    EXPECT_EQ(k->target.Get(), rail);
    EXPECT_EQ(k->probe.Get(), end->GetComponent<TestProbe>());
    // "." means the object that holds the component, here seen as its transform.
    EXPECT_EQ(k->anchor.Get(), &object.GetTransform());
    ASSERT_EQ(k->targets.size(), 3u);
    EXPECT_EQ(k->targets[0].Get(), rail);
    // A null in the list keeps its place, so the entry after it stays at index 2.
    EXPECT_FALSE(k->targets[1]);
    EXPECT_EQ(k->targets[2].Get(), end);
    ASSERT_TRUE(k->config);
    EXPECT_EQ(k->config->lives, 5);
    ASSERT_TRUE(k->config->fallback);
    EXPECT_EQ(k->config->fallback->fallback.Get(), k->config.Get());  // assets may refer to each other
    ASSERT_TRUE(k->spawn);
    EXPECT_EQ(k->spawn->AssetPath(), "templates/Spawned");
    EXPECT_EQ(end->GetComponent<TestProbe>()->value, 5);
  };
  // The original is checked before it is cloned, which tells a reading error from a cloning error.
  check(*root);

  SceneObject* clone = Instantiate(*root, Vector3(5, 0, 0), Quaternion::Identity());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, root);
  EXPECT_EQ(clone->GetTransform().Position(), Vector3(5, 0, 0));
  check(*clone);
  // The clone shares assets and templates with the original.
  EXPECT_EQ(clone->GetComponent<TestKinds>()->config.Get(), root->GetComponent<TestKinds>()->config.Get());
}

TEST_F(DataFieldsTest, RotationsAndColoursTakeEveryWrittenForm) {
  // Three numbers are Euler angles in degrees, four are x, y, z, w. A turn of 90 degrees about y
  // has the sine and cosine of 45 degrees, 0.7071068, in y and w, so both forms here must equal
  // Euler(0, 90, 0).
  File("templates/Forms.json", R"({"components": [
    {"type": "TestKinds", "rotation": {"x": 0, "y": 0.7071068, "z": 0, "w": 0.7071068}, "color": [0.5, 0.5, 0.5], "mask": 6, "lane": 1},
    {"type": "TestKinds", "rotation": [0, 0.7071068, 0, 0.7071068], "color": "#00ff00", "mask": []}
  ]})");
  SceneObject* root = Build("templates/Forms");
  auto kinds = root->GetComponents<TestKinds>();
  ASSERT_EQ(kinds.size(), 2u);
  for (TestKinds* k : kinds) EXPECT_EQ(k->rotation, Quaternion::Euler(0, 90, 0));
  // Three components, or six hex digits, leave alpha at 1.
  EXPECT_EQ(kinds[0]->color, Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_EQ(kinds[1]->color, Color(0, 1, 0, 1));
  // A plain number is taken as the bits themselves: 6 is layers 1 and 2. An empty list gives no
  // bits.
  EXPECT_EQ(kinds[0]->mask.value, 6u);
  EXPECT_EQ(kinds[1]->mask.value, 0u);
  EXPECT_EQ(kinds[0]->lane, Lane::Middle);
}

TEST_F(DataFieldsTest, ProjectSettingsGiveLayersTagsAndCollisions) {
  const ProjectSettings& p = database.Project();
  // Indexes count from 0 in the order of kProject; an unknown name gives -1.
  EXPECT_EQ(p.LayerIndex("Enemy"), 3);
  EXPECT_EQ(p.LayerIndex("Nope"), -1);
  EXPECT_TRUE(p.HasTag("Player"));
  // kProject does not list this tag, so the settings supply it themselves.
  EXPECT_TRUE(p.HasTag("Untagged"));
  // Player and Water, the pair listed as ignored, asked in the order it is written.
  EXPECT_FALSE(p.LayersCollide(2, 1));
  EXPECT_TRUE(p.LayersCollide(2, 3));
  EXPECT_FLOAT_EQ(p.FixedTimestep(), 0.01f);
  EXPECT_FALSE(p.QueriesHitTriggers());
  EXPECT_EQ(p.ReferenceResolution(), Vector2(1080, 1920));
  EXPECT_EQ(p.FirstScene(), "Main");
}

}  // namespace
