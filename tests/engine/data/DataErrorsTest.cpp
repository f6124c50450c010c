// Every kind of load error names the file, the JSON path and the reason, and a load that fails
// leaves nothing behind: nothing wakes, the running scene stays.
#include <gtest/gtest.h>

#include "DataTestTypes.h"
#include "engine/data/Instantiate.h"
#include "engine/data/ObjectBuilder.h"

using namespace datatest;

namespace {

// Adds nothing to DataFixture; the separate class gives these tests their own suite name.
class DataErrorsTest : public DataFixture {};

// Loads another scene from its OnDestroy: a load made while the previous load is replacing the scene.
struct TestLoadOnDestroy : Component {
  // Filled from the scene file through Visit, so the JSON decides which scene the handler loads.
  std::string next;
  void Visit(FieldVisitor& v) override { v.Field("next", next); }
  // Runs inside the outer LoadScene call. The journal entry is written before the nested load
  // starts, so it stands ahead of anything the nested scene's objects write when they wake.
  void OnDestroy() override {
    // The scene being built must not be findable yet.
    Journal().push_back(world().Find("Built") ? "found Built" : "no Built");
    // The manager is a local variable of the test, so the component reaches it through Current.
    SceneManager::Current()->LoadScene(next);
  }
  World& world() { return Object().GetWorld(); }
};

// One row of the error table: the files to put in memory, what to load from them, and the full
// text of an error that must be among those reported.
struct ErrorCase {
  const char* what;
  // Pairs of file path and file text, added on top of the shared project.json.
  std::vector<std::pair<std::string, std::string>> files;
  std::string load;  // a template path, or "scene:Name"
  std::string message;
};

// Objects nested `levels` deep below the root, and the path of the deepest.
std::pair<std::string, std::string> Nested(int levels) {
  // Grows from the inside out: the text so far becomes the only child of a new object. Nested(2)
  // gives {"children": [{"children": [{}]}]} and the path /children/0/children/0.
  std::string text = "{}", path;
  for (int i = 0; i < levels; ++i) {
    text = R"({"children": [)" + text + "]}";
    // Adds exactly 11 characters per level, which lets the test cut the path at a chosen depth.
    path += "/children/0";
  }
  return {text, path};
}

// Templates T0 -> T1 -> ... -> T(count - 1), each instancing the next at its root.
std::vector<std::pair<std::string, std::string>> Chain(int count) {
  std::vector<std::pair<std::string, std::string>> files;
  // Chain(3) makes T0 naming T1, T1 naming T2, and T2 as an empty object that ends the chain.
  for (int i = 0; i < count; ++i)
    files.emplace_back("templates/T" + std::to_string(i) + ".json",
                       i + 1 < count ? R"({"template": "templates/T)" + std::to_string(i + 1) + R"("})" : "{}");
  return files;
}

TEST_F(DataErrorsTest, EachErrorNamesFilePathAndReason) {
  // 300 levels go well past the limit of 256. The error belongs to the place where the limit is
  // crossed, not to the deepest object, so the expected path is the first 256 steps of 11
  // characters, 2816 in all.
  auto [deep, deepPath] = Nested(300);
  // The rows cover errors found while reading a file and errors that show only once objects are
  // built and references looked up. The loop below handles both, so a new row needs just its
  // files, its load and its message.
  const ErrorCase cases[] = {
      {"objects nested too deep", {{"templates/Deep.json", deep}}, "templates/Deep",
       "templates/Deep.json: " + deepPath.substr(0, 256 * 11) + ": objects nested more than 256 deep"},
      {"malformed JSON", {{"templates/A.json", "{\n  \"name\": \"A\",\n  \"children\": [,]\n}"}}, "templates/A",
       "templates/A.json: line 3, column 16: syntax error while parsing value - unexpected ','; expected '[', '{', or a literal"},
      {"unknown type", {{"templates/A.json", R"({"components": [{"type": "Nope"}]})"}}, "templates/A",
       "templates/A.json: /components/0/type: unknown type 'Nope'"},
      {"not a component", {{"templates/A.json", R"({"components": [{"type": "TestState"}]})"}}, "templates/A",
       "templates/A.json: /components/0/type: 'TestState' is not a component type"},
      {"unknown field", {{"templates/A.json", R"({"components": [{"type": "TestProbe", "valeu": 1}]})"}}, "templates/A",
       "templates/A.json: /components/0/valeu: unknown field"},
      {"unknown object field", {{"templates/A.json", R"({"nmae": "A"})"}}, "templates/A",
       "templates/A.json: /nmae: unknown field"},
      {"wrong value kind", {{"templates/A.json", R"({"components": [{"type": "TestKinds", "jump": {"height": "high"}}]})"}},
       "templates/A", "templates/A.json: /components/0/jump/height: expected a number, found a string"},
      {"enumeration out of range", {{"templates/A.json", R"({"components": [{"type": "TestKinds", "lane": 7}]})"}},
       "templates/A", "templates/A.json: /components/0/lane: 7 is not a datatest::Lane value"},
      {"unknown enumeration name", {{"templates/A.json", R"({"components": [{"type": "TestKinds", "byLane": {"Up": 1}}]})"}},
       "templates/A", "templates/A.json: /components/0/byLane/Up: 'Up' is not a key of this map (one of Left, Middle, Right)"},
      {"missing reference",
       {{"levels/Level03.json",
         R"({"children": [{}, {}, {}, {}, {"components": [{}, {"type": "TestKinds", "jump": {"path": {"ref": "Path_B"}}}]}]})"}},
       "levels/Level03", "levels/Level03.json: /children/4/components/1/jump/path: no object 'Path_B' in this template"},
      {"missing nested object", {{"templates/A.json", R"({"components": [{"type": "TestKinds", "target": {"ref": "Rail/End"}}], "children": [{"name": "Rail"}]})"}},
       "templates/A", "templates/A.json: /components/0/target: no object 'Rail/End' in this template"},
      {"missing component", {{"templates/A.json", R"({"components": [{"type": "TestKinds", "probe": {"ref": "."}}]})"}},
       "templates/A", "templates/A.json: /components/0/probe: no TestProbe on '.'"},
      {"ambiguous path",
       {{"templates/A.json", R"({"components": [{"type": "TestKinds", "target": {"ref": "Twin"}}], "children": [{"name": "Twin"}, {"name": "Twin"}]})"}},
       "templates/A", "templates/A.json: /components/0/target: ambiguous path: 2 objects named 'Twin' under 'Object'"},
      {"missing world object", {{"scenes/S.json", R"({"objects": [{"components": [{"type": "TestKinds", "target": {"ref": "/Gone"}}]}]})"}},
       "scene:S", "scenes/S.json: /objects/0/components/0/target: no object 'Gone' in this world"},
      {"template cycle",
       {{"templates/A.json", R"({"children": [{"template": "templates/B"}]})"},
        {"templates/B.json", R"({"children": [{"children": [{"template": "templates/A"}]}]})"}},
       "templates/A", "templates/B.json: /children/0/children/0/template: template cycle: templates/A -> templates/B -> templates/A"},
      {"missing template", {{"scenes/S.json", R"({"objects": [{"template": "templates/Nope"}]})"}}, "scene:S",
       "scenes/S.json: /objects/0/template: no template 'templates/Nope'"},
      {"path outside the root", {{"scenes/S.json", R"({"objects": [{"template": "../secret"}]})"}}, "scene:S",
       "scenes/S.json: /objects/0/template: bad asset path '../secret': paths stay inside the asset root"},
      {"override of a missing child", {{"templates/B.json", R"({"name": "B"})"}, {"scenes/S.json", R"({"objects": [{"template": "templates/B", "overrides": {"Arm": {}}}]})"}},
       "scene:S", "scenes/S.json: /objects/0/overrides/Arm: no object 'Arm' in this instance of templates/B"},
      {"unknown tag", {{"templates/A.json", R"({"tag": "Boss"})"}}, "templates/A",
       "templates/A.json: /tag: unknown tag 'Boss' (project.json lists the tags)"},
      {"unknown layer in a mask", {{"templates/A.json", R"({"components": [{"type": "TestKinds", "mask": ["Player", "Lava"]}]})"}},
       "templates/A", "templates/A.json: /components/0/mask/1: unknown layer 'Lava'"},
      {"owned object of the wrong base",
       {{"templates/A.json", R"({"components": [{"type": "TestKinds", "states": {"Left": {"type": "TestProbe"}}}]})"}}, "templates/A",
       "templates/A.json: /components/0/states/Left/type: 'TestProbe' is not a TestState"},
      {"asset of the wrong type",
       {{"config/C.json", R"({"type": "TestState"})"}, {"templates/A.json", R"({"components": [{"type": "TestKinds", "config": {"asset": "config/C"}}]})"}},
       "templates/A", "config/C.json: /type: 'TestState' is not a configuration asset type (they derive from engine::Asset)"},
      {"reference in an asset", {{"config/C.json", R"({"type": "TestConfig", "fallback": {"ref": "X"}})"}, {"templates/A.json", R"({"components": [{"type": "TestKinds", "config": {"asset": "config/C"}}]})"}},
       "templates/A", "config/C.json: /fallback: expected an asset reference {\"asset\": \"config/Name\"} or null"},
      // One limit across files, reported with where the chain starts; 10,000 used to overflow the stack.
      {"a chain of 10,000 templates", Chain(10000), "templates/T0",
       "templates/T31.json: /template: templates nested more than 32 deep in the chain that starts at templates/T0"},
      {"a chain one template too long", Chain(33), "templates/T0",
       "templates/T31.json: /template: templates nested more than 32 deep in the chain that starts at templates/T0"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is not meant to exist: the files come from SetMemoryFile. A new database for
    // every case keeps the files of one row out of the next, which matters because many rows reuse
    // templates/A.json.
    AssetDatabase db("/nonexistent-asset-root");
    db.SetMemoryFile("project.json", kProject);
    std::vector<DataError> errors;
    // The project has to load first, since the rows on tags and layers are checked against the
    // names it lists.
    ASSERT_TRUE(db.LoadProject(errors));
    for (auto& [file, text] : c.files) db.SetMemoryFile(file, text);
    std::string load = c.load;
    // Every root the world lists, the persistent ones too, and every object it holds.
    auto roots = [&] { return world.ActiveScene().RootObjects().size() + world.PersistentScene().RootObjects().size(); };
    // Counted again for every case, because the fixture's world is shared by all rows and the
    // comparison after the load must concern this row alone.
    const size_t rootsBefore = roots(), objectsBefore = world.Objects().size();
    // rfind with position 0 matches only at the start, so this is a prefix test. The prefix is six
    // characters long, and substr(6) turns "scene:S" into "S".
    if (load.rfind("scene:", 0) == 0) {
      SceneManager scenes(world, db);
      EXPECT_FALSE(scenes.LoadScene(load.substr(6), &errors));
    } else {
      // A template with errors still comes back as a non-null pointer; Ok tells whether it can be
      // built. Errors from reading are already in the list at this point.
      Template* t = db.LoadTemplate(load, errors);
      ASSERT_NE(t, nullptr);
      // A template that failed to read is not built, and its read errors are the ones compared. A
      // missing reference such as 'Rail/End' can pass this point and be reported by the builder
      // instead.
      if (t->Ok()) {
        ObjectBuilder builder(world, db);
        {
          // The inner braces end the build scope before Finish is called; keep that order when
          // changing this block.
          World::BuildScope scope(world);
          builder.BuildTemplate(*t, nullptr);
        }
        // Finish gives the verdict on the whole build. A row whose template reads well must fail
        // here, or it would not be an error case at all.
        EXPECT_FALSE(builder.Finish());
        // Replaces the list instead of adding to it, because the build errors are what such a row
        // expects.
        errors = builder.Errors();
      }
    }
    bool found = false;
    // The whole message must match, not a part of it, but other errors may stand beside it. The
    // tests further down that compare the joined messages are the ones that rule out extra errors.
    for (const DataError& e : errors) found |= e.Message() == c.message;
    EXPECT_TRUE(found) << "expected: " << c.message << "\ngot:\n" << Messages(errors);
    // A failed build is gone at once, not at the end of the frame.
    EXPECT_EQ(roots(), rootsBefore);
    // Checked without running a frame in between, so objects merely queued for removal would still
    // be counted and fail the test.
    EXPECT_EQ(world.Objects().size(), objectsBefore);
  }
  EXPECT_TRUE(Journal().empty());  // nothing that failed ever woke
}

// The accepted side of the limit tested above. Chain(32) ends at T31, which is an empty object, so
// no 33rd template is asked for. In Chain(33), T31 names T32, and that is why the error there
// points at T31.
TEST_F(DataErrorsTest, AChainOfThirtyTwoTemplatesBuilds) {
  AssetDatabase db("/nonexistent-asset-root");
  db.SetMemoryFile("project.json", kProject);
  std::vector<DataError> errors;
  ASSERT_TRUE(db.LoadProject(errors));
  for (auto& [file, text] : Chain(32)) db.SetMemoryFile(file, text);
  Template* t = db.LoadTemplate("templates/T0", errors);
  // The check on the pointer comes first, so a null template fails the test instead of being
  // dereferenced.
  ASSERT_TRUE(t && t->Ok()) << Messages(errors);
  ObjectBuilder builder(world, db);
  {
    World::BuildScope scope(world);
    builder.BuildTemplate(*t, nullptr);
  }
  // The same steps as in the error table, here with success expected; on failure the builder's own
  // messages are printed.
  EXPECT_TRUE(builder.Finish()) << Messages(builder.Errors());
}

TEST_F(DataErrorsTest, ABrokenSceneLeavesTheRunningSceneAsItWas) {
  File("scenes/Good.json", R"({"objects": [{"name": "Here", "components": [{"type": "TestProbe"}]}]})");
  // The first object is valid by itself and the second refers to a name that does not exist.
  // Finding no Early afterwards shows that the scene is refused as a whole and not object by
  // object.
  File("scenes/Bad.json", R"({"objects": [{"name": "Early", "components": [{"type": "TestProbe"}]},
                                          {"components": [{"type": "TestKinds", "target": {"ref": "Nobody"}}]}]})");
  SceneManager scenes(world, database);
  ASSERT_TRUE(scenes.LoadScene("Good"));
  EXPECT_FALSE(scenes.LoadScene("Bad"));
  // Runs a frame so that any wake or removal left pending by the failed load would happen now and
  // show up in the checks below.
  world.Frame(0.01f);
  EXPECT_EQ(scenes.ActiveSceneName(), "Good");
  // One entry only: Here woke once, was neither destroyed nor created again, and the probe on
  // Early never woke.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Here.create"}));
  EXPECT_NE(world.Find("Here"), nullptr);
  EXPECT_EQ(world.Find("Early"), nullptr);
  // A broken template at run time: null, nothing made.
  File("templates/Broken.json", R"({"name": "Broken", "components": [{"type": "TestProbe", "value": "x"}]})");
  std::vector<DataError> errors;
  Template* broken = database.LoadTemplate("templates/Broken", errors);
  // The pointer is valid although the template is broken, so it can be handed to Instantiate,
  // which has to refuse it.
  ASSERT_NE(broken, nullptr);
  SceneObject& parent = world.CreateObject("Parent");
  // The parent is real and already in the world, so a half-built child would have somewhere to
  // hang; the checks below look for one.
  EXPECT_EQ(Instantiate(*broken, &parent.GetTransform()), nullptr);
  // Nothing of it can be found, not even before the end of the frame.
  EXPECT_EQ(parent.GetComponentInChildren<TestProbe>(true), nullptr);
  // Looks at the hierarchy itself, in case a child without a probe was left attached.
  EXPECT_EQ(parent.GetTransform().ChildCount(), 0);
  // The search through the whole world still leads to the probe of the running scene.
  EXPECT_EQ(FindObjectOfType<TestProbe>(true), world.Find("Here")->GetComponent<TestProbe>());
}

TEST_F(DataErrorsTest, ALoadMadeByAHandlerOfTheOutgoingSceneWinsAndTheEarlierLoadLeavesNothing) {
  static bool registered = false;
  // The static flag stops a second registration when the test runs again in the same process, for
  // example under gtest's repeat option.
  if (!registered) TypeBuilder<TestLoadOnDestroy>("TestLoadOnDestroy").Base<Component>();
  registered = true;
  File("scenes/A.json", R"({"objects": [{"name": "Loader", "components": [{"type": "TestLoadOnDestroy", "next": "C"}]}]})");
  File("scenes/B.json", R"({"objects": [{"name": "Built", "components": [{"type": "TestProbe"}]}]})");
  File("scenes/C.json", R"({"objects": [{"name": "Last", "components": [{"type": "TestProbe"}]}]})");
  SceneManager scenes(world, database);
  // Scene A has to be running first: its Loader object is what starts the second load when it is
  // destroyed.
  ASSERT_TRUE(scenes.LoadScene("A"));
  std::vector<DataError> errors;
  // Control is nested here. Loading B removes Loader, its OnDestroy loads C, and that inner load
  // completes before the outer one goes on. The outer call then finds itself overtaken and returns
  // false with a message, although B.json has nothing wrong in it.
  EXPECT_FALSE(scenes.LoadScene("B", &errors));
  EXPECT_EQ(Messages(errors), "scenes/B.json: load replaced by a later one\n");
  EXPECT_EQ(scenes.ActiveSceneName(), "C");
  // Two facts in order: Built could not be found while the old scene was going away, and only Last
  // woke. Built carries a TestProbe too, so its waking would have left an entry.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"no Built", "Last.create"}));
  EXPECT_EQ(world.Objects().size(), 2u);  // Last, and Loader until the end of the frame
  // The end of this frame finishes the removal of Loader, which takes the count from two to one.
  world.Frame(0.01f);
  EXPECT_EQ(world.Find("Built"), nullptr);
  EXPECT_NE(world.Find("Last"), nullptr);
  EXPECT_EQ(world.Objects().size(), 1u);
}

// A circle of assets with one broken: the one that loaded on the way pointed at the broken one, so
// neither stays in the cache.
TEST_F(DataErrorsTest, AFailedAssetLoadLeavesNothingHalfLoaded) {
  // A is broken by its lives field, but its fallback leads to B, and B leads back to A. Loading A
  // therefore touches B while A is still unfinished.
  File("config/A.json", R"({"type": "TestConfig", "fallback": {"asset": "config/B"}, "lives": "many"})");
  File("config/B.json", R"({"type": "TestConfig", "fallback": {"asset": "config/A"}})");
  std::vector<DataError> errors;
  EXPECT_EQ(database.Load<TestConfig>("config/A", errors), nullptr);
  // Only the place is looked for here, since this load may report more than the one error.
  EXPECT_NE(Messages(errors).find("config/A.json: /lives"), std::string::npos) << Messages(errors);
  // Emptied so that the exact comparison below sees the messages of the second load alone.
  errors.clear();
  // Had B stayed cached from the first attempt, this would return a pointer to an asset whose
  // fallback never loaded properly.
  EXPECT_EQ(database.Load<TestConfig>("config/B", errors), nullptr);
  EXPECT_EQ(Messages(errors), "config/B.json: /fallback/asset: asset 'config/A' has errors\n");
  // Mended, both load and point at each other.
  database.Clear();
  // Only A is written again. B's text is unchanged, because its sole problem was that it depended
  // on A.
  File("config/A.json", R"({"type": "TestConfig", "fallback": {"asset": "config/B"}, "lives": 5})");
  errors.clear();
  TestConfig* a = database.Load<TestConfig>("config/A", errors);
  ASSERT_NE(a, nullptr) << Messages(errors);
  TestConfig* b = database.Load<TestConfig>("config/B", errors);
  ASSERT_NE(b, nullptr);
  // Compares addresses, not contents: the circle must close on the same two objects that Load
  // returned, with no second copy of either.
  EXPECT_EQ(b->fallback.Get(), a);
  EXPECT_EQ(a->fallback.Get(), b);
}

// One broken field of project.json is one error: what leans on it is not checked again.
TEST_F(DataErrorsTest, ABrokenProjectFieldIsReportedWithoutItsEchoes) {
  // In the first row the broken entry is in layers, while ignoredCollisions uses names that are
  // fine, so a complaint about those would be an echo. In the last row an unknown layer and a time
  // step of 5 are independent faults, and both must appear.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"layers": ["Default", 5, "Enemy"], "ignoredCollisions": [["Default", "Enemy"], ["Enemy", "Enemy"]]})",
       "project.json: /layers/1: expected a string, found an integer\n"},
      {R"({"layers": "Default", "ignoredCollisions": [["Default", "Enemy"]]})",
       "project.json: /layers: expected a list, found a string\n"},
      // Errors of their own are still all reported.
      {R"({"layers": ["Default"], "ignoredCollisions": [["Default", "Lava"]], "fixedTimestep": 5})",
       "project.json: /ignoredCollisions/0/1: unknown layer 'Lava'\n"
       "project.json: /fixedTimestep: expected a step between 0.0001 and 1 s\n"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    AssetDatabase db("/nonexistent-asset-root");
    db.SetMemoryFile("project.json", text);
    std::vector<DataError> errors;
    EXPECT_FALSE(db.LoadProject(errors));
    // Compares the complete joined text, one line per error, so an additional echo fails the test
    // as surely as a missing error.
    EXPECT_EQ(Messages(errors), expected);
  }
}

// The renderer's art features: values at their limits read, one past them (or not a number) is an
// error naming the field, and nothing of a rejected block is taken.
TEST_F(DataErrorsTest, TheRenderingBlockReadsAtItsLimitsAndRejectsPastThem) {
  {
    AssetDatabase db("/nonexistent-asset-root");
    // Resolution 4096, strength 1, exposure 0.05, downsample 4, iterations 0 and fadeSeconds 5 are
    // each an end of the ranges spelled out in the messages further down, so the ends themselves
    // are allowed.
    db.SetMemoryFile("project.json", R"({"rendering": {
        "shadows": {"enabled": false, "resolution": 4096, "distance": 2, "strength": 1, "softness": 0,
                    "depthBias": 10, "normalBias": 0},
        "skyAmbient": {"intensity": 2}, "toneMapping": {"exposure": 0.05},
        "bloom": {"threshold": 0, "intensity": 8, "downsample": 4, "iterations": 0},
        "slowMotionLook": {"vignette": 1, "desaturation": 0, "fadeSeconds": 5}}})");
    std::vector<DataError> errors;
    ASSERT_TRUE(db.LoadProject(errors)) << Messages(errors);
    const RenderFeatureSettings& r = db.Project().Rendering();
    EXPECT_FALSE(r.shadows.enabled);
    EXPECT_EQ(r.shadows.resolution, 4096);
    EXPECT_FLOAT_EQ(r.toneMapping.exposure, 0.05f);
    EXPECT_EQ(r.bloom.iterations, 0);
    EXPECT_TRUE(r.bloom.enabled);  // left out: on
    EXPECT_FLOAT_EQ(r.slowMotionLook.fadeSeconds, 5);
  }
  AssetDatabase db("/nonexistent-asset-root");
  // Several values miss by the smallest useful step: resolution 255 against a minimum of 256,
  // strength 1.01 against a maximum of 1, downsample 5 against 4. The string "NaN" is readable as
  // a number but refused for this field.
  db.SetMemoryFile("project.json", R"({"rendering": {
      "shadows": {"resolution": 255, "strength": 1.01, "depthBias": "NaN"},
      "toneMapping": {"exposure": 0}, "bloom": {"downsample": 5, "iterations": -1},
      "slowMotionLook": {"fadeSeconds": -1}, "sharpen": true}})");
  std::vector<DataError> errors;
  EXPECT_FALSE(db.LoadProject(errors));
  // The order is part of the expectation. What is found while reading comes first, so the unknown
  // field sharpen stands before the range errors although it is written last; the range errors
  // follow block by block.
  EXPECT_EQ(Messages(errors),
            "project.json: /rendering/shadows/depthBias: must be a finite number, not NaN\n"
            "project.json: /rendering/sharpen: unknown field\n"
            "project.json: /rendering/shadows/resolution: expected a number from 256 to 4096\n"
            "project.json: /rendering/shadows/strength: expected a number from 0 to 1\n"
            "project.json: /rendering/toneMapping/exposure: expected a number from 0.05 to 8\n"
            "project.json: /rendering/bloom/downsample: expected a number from 1 to 4\n"
            "project.json: /rendering/bloom/iterations: expected a number from 0 to 6\n"
            "project.json: /rendering/slowMotionLook/fadeSeconds: expected a number from 0 to 5\n");
  EXPECT_TRUE(db.Project().Rendering().shadows.enabled);
  // Compared with a default-constructed settings object, so the test keeps working if the default
  // resolution changes. The rejected 255 must not show through.
  EXPECT_EQ(db.Project().Rendering().shadows.resolution, RenderFeatureSettings().shadows.resolution);
}

}  // namespace
