// The store's arms and the pieces of an element: the queue of carried pieces, an element shown
// piece by piece, and an element's bone-mounted meshes leaving with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/suits/SuitArm.h"
#include "game/suits/SuitElement.h"
#include "game/suits/SuitElementPart.h"
#include "game/suits/SuitsTypes.h"

namespace g = Skyrail::Gameplay;
using engine::SceneObject;

namespace {

// Two pieces, one per side arm; each with one mesh on a lower arm bone.
const char* kElement = R"({"name": "Gloves",
  "components": [{"type": "SuitElement",
    "meshRenderers": [{"bone": "LeftLowerArm", "meshRenderer": {"ref": "L", "component": "MeshRenderer"}},
                      {"bone": "RightLowerArm", "meshRenderer": {"ref": "R", "component": "MeshRenderer"}}],
    "parts": [{"ref": "LeftPiece", "component": "SuitElementPart"}, {"ref": "RightPiece", "component": "SuitElementPart"}]}],
  "children": [
    {"name": "L", "transform": {"position": [0, -0.1, 0]}, "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]},
    {"name": "R", "transform": {"position": [0, -0.1, 0]}, "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]},
    {"name": "LeftPiece", "components": [{"type": "SuitElementPart", "arm": "Left", "meshRenderers": [{"ref": "L", "component": "MeshRenderer"}]}]},
    {"name": "RightPiece", "components": [{"type": "SuitElementPart", "arm": "Right", "meshRenderers": [{"ref": "R", "component": "MeshRenderer"}]}]}]})";

struct SuitArmTest : ::testing::Test {
  // As the first member this runs before the world and the database are built, so the component
  // types named in the templates are known before any template is loaded.
  struct Registered {
    Registered() {
      engine::RegisterRenderTypes();
      engine::RegisterAnimTypes();
      RegisterSuitsTypes();
      engine::logging::SetConsoleEnabled(false);
    }
  } registered;
  engine::World world;
  // The root does not exist on disk, so templates can come only from the memory files set below.
  engine::AssetDatabase database{"/nonexistent-asset-root"};

  SuitArmTest() {
    database.SetMemoryFile("templates/Gloves.json", kElement);
    // This element lists a mesh but no parts, for the case where there is nothing to wait for.
    database.SetMemoryFile("templates/Bare.json", R"({"name": "Bare", "components": [{"type": "SuitElement",
      "meshRenderers": [{"bone": "Head", "meshRenderer": {"ref": "M", "component": "MeshRenderer"}}]}],
      "children": [{"name": "M", "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]}]})");
    // The pieces differ only in name, which is how the queue test tells them apart.
    for (const char* name : {"PieceA", "PieceB", "PieceC"})
      database.SetMemoryFile(std::string("templates/") + name + ".json",
                             std::string(R"({"name": ")") + name + R"(", "components": [{"type": "SuitPart", "animationSlot": "LeftArm"}]})");
  }
  engine::TemplateRef Template(const std::string& name) {
    std::vector<engine::DataError> errors;
    // The name is given without .json although the files are stored with it. A template with
    // errors fails the test here, by name.
    engine::Template* t = database.LoadTemplate("templates/" + name, errors);
    EXPECT_TRUE(t && t->Ok()) << name;
    return engine::TemplateRef(t);
  }
  g::SuitElement& Spawn(const std::string& name, SceneObject* parent = nullptr) {
    SceneObject* o = engine::Instantiate(*Template(name), parent ? &parent->GetTransform() : nullptr);
    // The SuitElement must be on the template's root object, because the result is used without a
    // check.
    return *o->GetComponent<g::SuitElement>();
  }
  g::SuitArm& Arm(g::SuitArmSide side) {
    auto& arm = world.CreateObject("Arm").AddComponent<g::SuitArm>();
    arm.suitArm = side;
    return arm;
  }
  // The arm's suitPart is empty when it carries nothing, shown here as "-".
  static std::string Carried(const g::SuitArm& arm) { return arm.suitPart ? arm.suitPart->Name() : "-"; }
};

TEST_F(SuitArmTest, PiecesQueuedOnOneArmPlayOneAfterAnotherEachStartedByTheLastDone) {
  g::SuitArm& arm = Arm(g::SuitArmSide::Left);
  g::SuitElement& element = Spawn("Gloves");
  int places = 0, dones = 0;
  // Counts a placement only when it names the element the piece was queued for, so a wrong element
  // would leave the total short of 3.
  arm.onPlace.AddListener([&](g::SuitArm*, g::SuitElement* e) { places += e == &element; });
  arm.onDone.AddListener([&] { ++dones; });
  // The first piece is taken up at once because the arm is idle; the other two wait in the queue.
  for (const char* name : {"PieceA", "PieceB", "PieceC"}) arm.AddPart(Template(name), &element);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    seen.push_back(Carried(arm));
    // Place and Done are called by hand in the order the arm expects. Place reports the element
    // and switches the piece off but keeps it as the current one; Done then lets go of it and
    // takes the next from the queue.
    arm.Place();
    EXPECT_FALSE(arm.suitPart->ActiveSelf()) << "the placed piece leaves the gripper";
    arm.Done();
  }
  // After the third Done the queue is empty, so the arm carries nothing.
  seen.push_back(Carried(arm));
  EXPECT_EQ(seen, (std::vector<std::string>{"PieceA", "PieceB", "PieceC", "-"}));
  EXPECT_EQ(places, 3);
  EXPECT_EQ(dones, 3);

  // Interrupt drops the piece in flight and the queue; on an idle arm it only resets the arm.
  arm.AddPart(Template("PieceA"), &element);
  arm.AddPart(Template("PieceB"), &element);
  // PieceA is in flight and PieceB is waiting, so both kinds of leftover have to be dropped.
  arm.Interrupt();
  EXPECT_EQ(Carried(arm), "-");
  EXPECT_TRUE(arm.parts.empty());
  arm.Interrupt();
  EXPECT_EQ(Carried(arm), "-");
}

TEST_F(SuitArmTest, AnElementShowsOnlyOnceEveryOneOfItsPiecesIsPlaced) {
  g::SuitElement& gloves = Spawn("Gloves");
  // Hidden first, so that every mesh found on later was turned on by a Show.
  gloves.Hide();
  auto on = [&](const char* name) {
    // Looks the mesh up by name directly under the element, which works as long as it has not been
    // moved to a bone.
    return gloves.Object().GetTransform().Find(name)->Object().GetComponent<engine::MeshRenderer>()->Enabled();
  };
  gloves.Show(g::SuitArmSide::Back);  // names no piece of this element
  EXPECT_FALSE(on("L") || on("R"));
  gloves.Show(g::SuitArmSide::Left);
  EXPECT_TRUE(on("L"));
  EXPECT_FALSE(on("R"));
  // One of the two pieces is placed. The element counts as fully shown only when the right arm's
  // piece has followed.
  EXPECT_FALSE(gloves.FullyShown());
  gloves.Show(g::SuitArmSide::Right);
  EXPECT_TRUE(gloves.FullyShown());

  g::SuitElement& bare = Spawn("Bare");  // no pieces: the first show from any arm shows it all
  bare.Hide();
  // Having no pieces does not make an element count as shown; it still needs a first Show.
  EXPECT_FALSE(bare.FullyShown());
  bare.Show(g::SuitArmSide::Back);
  EXPECT_TRUE(bare.FullyShown());
}

TEST_F(SuitArmTest, BoundMeshesRideTheirBonesAndLeaveWithTheElement) {
  SceneObject& body = world.CreateObject("Body");
  SceneObject& hips = world.CreateObject("Hips");
  hips.GetTransform().SetParent(&body.GetTransform(), false);
  SceneObject& arm = world.CreateObject("LeftLowerArm");
  arm.GetTransform().SetParent(&hips.GetTransform(), false);
  // Hips and body stay at the origin, so the bone's world height is also 1.2.
  arm.GetTransform().SetLocalPosition({-0.3f, 1.2f, 0});
  auto& animator = body.AddComponent<engine::Animator>();  // finds its bones when it wakes
  auto& skin = body.AddComponent<engine::SkinnedMeshRenderer>();

  // Spawned under the body, but its meshes stay under the element until SetSkeleton moves them to
  // the bones.
  g::SuitElement& gloves = Spawn("Gloves", &body);
  gloves.SetSkeleton(skin, animator);
  engine::Transform* left = arm.GetTransform().Find("L");
  ASSERT_NE(left, nullptr) << "the left mesh moved under its bone";
  EXPECT_NEAR(left->LocalPosition().y, -0.1f, 1e-5f) << "with the authored offset, now from the bone";
  // The bone's 1.2 plus the mesh's own -0.1 gives 1.1 in the world.
  EXPECT_NEAR(left->Position().y, 1.1f, 1e-5f);
  // The skin was added without bones, so these must have come from SetSkeleton.
  ASSERT_FALSE(skin.Bones().empty());
  EXPECT_EQ(skin.Bones().front(), &hips.GetTransform()) << "the bare body takes the skeleton, hips first";

  // The mesh is no longer a child of the element, so destroying the element's tree would not take
  // it along; the element has to remove it itself. A frame must pass before the removal can be
  // seen.
  engine::Destroy(gloves.Object());
  world.Frame(1.0f / 60);
  EXPECT_EQ(arm.GetTransform().Find("L"), nullptr) << "the bone-mounted mesh went with its element";
}

}  // namespace
