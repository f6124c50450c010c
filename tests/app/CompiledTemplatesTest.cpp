// Every shipped template built from its JSON, recorded and replayed from its compiled form: the
// same objects (names, tags, layers, active flags, poses), the same components with the same field
// values (references as places in the tree), in the same wake order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GameData.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/JsonValueWriter.h"
#include "engine/data/ObjectBuilder.h"
#include "engine/render/TextureLibrary.h"

namespace {
using namespace engine;

// One built tree in a form that can be compared with another build: no pointers in the text or the
// wake order, only places in the tree.
struct Built {
  std::vector<SceneObject*> objects;  // depth first
  std::string text;                   // everything compared, one line per object and component
  std::vector<std::string> wakeOrder;
};

// Prints with %a, which writes a floating-point value exactly in hexadecimal, so two poses give
// equal text only when their values match to the last bit. The groups are position, rotation as a
// quaternion, and scale.
std::string Pose(const Transform& t) {
  char s[256];
  std::snprintf(s, sizeof s, "%a %a %a | %a %a %a %a | %a %a %a", t.LocalPosition().x, t.LocalPosition().y,
                t.LocalPosition().z, t.LocalRotation().x, t.LocalRotation().y, t.LocalRotation().z, t.LocalRotation().w,
                t.LocalScale().x, t.LocalScale().y, t.LocalScale().z);
  return s;
}

// A parent comes before its children and siblings keep their order, so an object's index means the
// same place in each build of a template.
void Collect(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* child : o.GetTransform().Children()) Collect(child->Object(), out);
}

// Works in two passes: the first numbers all objects and components, the second writes them out.
// They can't be merged, since a reference may point to an object later in the tree.
Built Describe(SceneObject& root) {
  Built b;
  Collect(root, b.objects);
  std::map<const SceneObject*, size_t> place;
  std::map<const Component*, std::string> componentPlace;
  for (size_t i = 0; i < b.objects.size(); ++i) {
    place[b.objects[i]] = i;
    size_t k = 0;
    // A component's place is its object's index and its own position there: the second component
    // of the fourth object is "3.1".
    for (auto& c : b.objects[i]->Components()) componentPlace[c.get()] = std::to_string(i) + "." + std::to_string(k++);
  }
  std::vector<std::pair<std::pair<int, uint64_t>, std::string>> wake;
  for (size_t i = 0; i < b.objects.size(); ++i) {
    SceneObject& o = *b.objects[i];
    b.text += std::to_string(i) + " '" + o.Name() + "' tag " + o.Tag() + " layer " + std::to_string(o.Layer()) +
              (o.ActiveSelf() ? " active " : " inactive ") + Pose(o.GetTransform()) + "\n";
    for (auto& c : o.Components()) {
      // Gathers the objects and assets the fields refer to. They are appended as places and asset
      // paths, because each build has its own objects at other addresses.
      CopyTargets targets;
      JsonValueWriter writer(&targets);
      writer.WriteObject(*c);
      std::string refs;
      for (auto& [object, component] : targets.objects) {
        auto it = place.find(object);
        refs += " ->" + (component ? componentPlace.count(component) ? componentPlace[component] : "outside"
                                   : it == place.end() ? "outside" : std::to_string(it->second));
      }
      for (Asset* a : targets.assets) refs += " asset:" + (a ? a->AssetPath() : "null");
      b.text += "  " + (c->Type() ? c->Type()->name : "?") + (c->Enabled() ? "" : " (disabled)") + " " +
                writer.Value().dump() + refs + "\n";
      // Sorted below by the type's wake order first and the creation order second.
      wake.push_back({{c->Type() ? c->Type()->wakeOrder : 0, c->CreationOrder()}, componentPlace[c.get()]});
    }
  }
  std::sort(wake.begin(), wake.end());
  // Keeps only the places: creation numbers may differ between builds, while the sequence they
  // give must not.
  for (auto& w : wake) b.wakeOrder.push_back(w.second);
  return b;
}

class CompiledTemplatesTest : public ::testing::Test {
 protected:
  // Types are registered before the project is loaded and before a template is built, since
  // building makes components from them. The asset roots are relative, so the test depends on the
  // working directory.
  void SetUp() override {
    logging::SetConsoleEnabled(false);
    RegisterGameTypes();
    std::vector<DataError> errors;
    ASSERT_TRUE(database_.LoadProject(errors)) << "run from the repository root";
    TextureLibrary::Instance().SetRoot("assets");
    AudioClip::SetAssetsRoot("assets");
    InstallRenderAssetLoaders(database_);
    ApplyProjectSettings(database_.Project(), world_);
  }
  void TearDown() override { logging::SetConsoleEnabled(true); }

  // Builds one copy of the template. With compiling off it is built plainly from the JSON; with it
  // on, the template may be recorded or replayed. The build scope closes before Finish is called,
  // and the tree isn't woken here. Returns null when the builder has no top objects.
  SceneObject* Build(const Template& t, bool compiling) {
    ObjectBuilder builder(world_, database_);
    builder.SetCompiling(compiling);
    builder.SetGlobalTargetsOptional(true);
    SceneObject* root;
    {
      World::BuildScope scope(world_);
      root = builder.BuildTemplate(t, nullptr);
    }
    EXPECT_TRUE(builder.Finish()) << t.File() << ": " << (builder.Errors().empty() ? "" : builder.Errors()[0].Message());
    return builder.Tops().empty() ? nullptr : root;
  }

  AssetDatabase database_{"assets"};
  World world_;
};

TEST_F(CompiledTemplatesTest, EveryShippedTemplateReplaysAsItsJsonBuilds) {
  std::vector<std::string> paths;
  // Turns a file such as assets/templates/ui/Panel.json into the path templates/ui/Panel, which is
  // what LoadTemplate is given.
  for (auto& e : std::filesystem::recursive_directory_iterator("assets/templates"))
    if (e.path().extension() == ".json")
      paths.push_back(std::filesystem::relative(e.path(), "assets").replace_extension().generic_string());
  // Directory iteration has no fixed order; sorting makes failures come in the same order on each
  // run.
  std::sort(paths.begin(), paths.end());
  // Without a lower bound, an empty folder would let the loop below pass without testing anything.
  ASSERT_GT(paths.size(), 20u);
  int compiled = 0;
  for (const std::string& path : paths) {
    std::vector<DataError> errors;
    Template* t = database_.LoadTemplate(path, errors);
    ASSERT_TRUE(t && t->Ok()) << path;
    SceneObject* fromJson = Build(*t, false);
    ASSERT_TRUE(fromJson) << path;
    std::vector<SceneObject*> roots{fromJson};
    // The reference for the three compiling builds, taken with compiling off.
    const Built expected = Describe(*fromJson);
    // The first build is plain, the second is recorded as it builds, the third replays.
    for (int build = 1; build <= 3; ++build) {
      SceneObject* root = Build(*t, true);
      ASSERT_TRUE(root) << path << " build " << build;
      roots.push_back(root);
      const Built actual = Describe(*root);
      EXPECT_EQ(actual.text, expected.text) << path << " build " << build;
      EXPECT_EQ(actual.wakeOrder, expected.wakeOrder) << path << " build " << build;
    }
    EXPECT_TRUE(t->Compiled()) << path << " was not compiled";
    compiled += t->Compiled() != nullptr;
    // Drops the four trees of this template, one plain and three compiling, before the next
    // template is built.
    world_.DiscardBuilt(roots);
  }
  EXPECT_EQ(compiled, static_cast<int>(paths.size()));
}

}  // namespace
