// Materials, procedural textures and skinning on the CPU: no GL needed.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshLibrary.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ProceduralTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// Exercises materials, generated textures, skinned bounds and the built-in meshes through values
// that can be read on the CPU. The material tests cover property lookup, keywords and the split
// between a shared material and a renderer's own copy. The skinning test uses the centre of
// WorldBounds as its probe: moving a bone and asking again shows where the vertices went, without
// drawing anything.
TEST(Material, PropertiesKeywordsAndTextureTiling) {
  Material m("Lit");
  EXPECT_TRUE(m.HasProperty("_BaseColor"));
  EXPECT_TRUE(m.HasProperty("_Color"));
  EXPECT_FALSE(m.HasProperty("_Nothing"));
  EXPECT_EQ(m.GetColor("_Color"), Color::White());  // the shader's default

  m.SetColor("_Color", Color::Red());
  // Both names reach the same value: writing _Color is read back through _BaseColor.
  EXPECT_EQ(m.GetColor("_BaseColor"), Color::Red());
  m.SetFloat("_Glow", 2.5f);
  EXPECT_TRUE(m.HasProperty("_Glow"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Glow"), 2.5f);
  m.SetVector("_ScrollSpeed", {0, 2, 0, 0});
  EXPECT_EQ(m.GetVector(Shader::PropertyToId("_ScrollSpeed")), Vector4(0, 2, 0, 0));

  m.SetTextureScale("_MainTex", {2, 3});
  m.SetTextureOffset("_MainTex", {0.5f, 0.25f});
  // Scale and offset are packed into one vector property named after the texture with _ST added,
  // scale in x and y, offset in z and w.
  EXPECT_EQ(m.GetVector("_MainTex_ST"), Vector4(2, 3, 0.5f, 0.25f));
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vector2(2, 3));

  uint64_t version = m.Version();
  m.EnableKeyword("_EMISSION");
  // Enabling a keyword twice keeps a single entry, so the list stays at one and the mask at 1.
  m.EnableKeyword("_EMISSION");
  EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(m.Keywords().size(), 1u);
  EXPECT_EQ(m.KeywordMask(), 1u);
  // The version has to grow on a change, so that a holder of an older number can tell the material
  // is different.
  EXPECT_GT(m.Version(), version);
  m.EnableKeyword("_NOT_IN_SHADER");  // kept, but picks no variant
  EXPECT_EQ(m.KeywordMask(), 1u);
  m.DisableKeyword("_EMISSION");
  EXPECT_EQ(m.KeywordMask(), 0u);

  EXPECT_FALSE(m.IsTransparent());
  EXPECT_TRUE(Material("Transparent/Unlit").IsTransparent());
  m.SetRenderQueue(3100);
  // The queue decides here: the same Lit material was opaque until its queue was raised to 3100.
  EXPECT_TRUE(m.IsTransparent());
  m.SetBlendMode(BlendMode::Additive);
  EXPECT_EQ(m.PassState(0).blend, BlendMode::Additive);
  // An unknown shader name falls back to Lit instead of leaving the material without a shader.
  EXPECT_EQ(Material("NoSuchShader").GetShader()->Name(), "Lit");
}

TEST(Material, RenderersShareUntilTheyAskForTheirOwn) {
  World world;
  world.MakeCurrent();
  auto shared = std::make_shared<Material>("Unlit");
  auto& a = world.CreateObject("A").AddComponent<MeshRenderer>();
  auto& b = world.CreateObject("B").AddComponent<MeshRenderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);
  EXPECT_EQ(a.SharedMaterial(), shared.get());

  // The first call gives this renderer a copy and puts it in place of the shared one. Later
  // changes through it leave b and the shared material as they were, and SharedMaterial on a now
  // returns the copy.
  Material* own = a.Material();
  EXPECT_NE(own, shared.get());
  EXPECT_EQ(a.Material(), own);  // copied once only
  own->SetColor("_BaseColor", Color::Green());
  EXPECT_EQ(shared->GetColor("_BaseColor"), Color::White());
  EXPECT_EQ(b.SharedMaterial(), shared.get());
  EXPECT_EQ(a.SharedMaterial(), own);
}

TEST(ProceduralTexture, GeneratorsFollowTheirParameters) {
  ProceduralTexture checker;
  checker.kind = ProceduralTextureKind::Checker;
  checker.width = checker.height = 8;
  checker.scale = 2;  // two squares across: 4 x 4 pixels each
  auto c = checker.Generate();
  EXPECT_EQ(c->GetPixel(0, 0), Color32::FromColor(checker.colorA));
  // Pixel 5 lies in the second 4-pixel square. One step across switches to colorB; a step across
  // and a step up, at (5, 5), switches back to colorA.
  EXPECT_EQ(c->GetPixel(5, 0), Color32::FromColor(checker.colorB));
  EXPECT_EQ(c->GetPixel(5, 5), Color32::FromColor(checker.colorA));

  ProceduralTexture gradient;
  gradient.kind = ProceduralTextureKind::Gradient;
  gradient.colorA = Color::Red();
  gradient.colorB = Color::Blue();
  gradient.width = 4;
  gradient.height = 64;
  auto g = gradient.Generate();
  EXPECT_GT(g->GetPixel(0, 0).r, 240);
  EXPECT_GT(g->GetPixel(0, 63).b, 240);

  ProceduralTexture noise;
  noise.kind = ProceduralTextureKind::Noise;
  noise.width = noise.height = 32;
  auto n1 = noise.Generate(), n2 = noise.Generate();
  EXPECT_EQ(n1->Pixels(), n2->Pixels());  // seeded: the same every time
  int distinct = 0;
  // Counts changes between neighbours along one row, so a flat or nearly flat image fails.
  for (int x = 1; x < 32; ++x) distinct += n1->GetPixel(x, 7).r != n1->GetPixel(x - 1, 7).r;
  EXPECT_GT(distinct, 5);
  noise.width = 100000;
  // An oversized width is cut to 4096 rather than honoured or refused.
  EXPECT_EQ(noise.Generate()->Width(), 4096);
}

TEST(SkinnedMeshRenderer, PartsFollowTheirBonesAndMoveToANewSkeleton) {
  World world;
  world.MakeCurrent();
  SceneObject& body = world.CreateObject("Body");
  SceneObject& rigA = world.CreateObject("RigA");
  SceneObject& handA = world.CreateObject("Hand", &rigA.GetTransform());
  handA.GetTransform().SetLocalPosition({1, 0, 0});
  auto& skin = body.AddComponent<SkinnedMeshRenderer>();
  skin.SetSharedMaterial(std::make_shared<Material>());
  // A unit box at the hand, bound to it rigidly (no weights).
  auto part = std::shared_ptr<Mesh>(MeshPrimitives::Box());
  std::vector<Vector3> moved;
  for (Vector3 p : part->Vertices()) moved.push_back(p + Vector3(1, 0, 0));
  part->SetVertices(moved);
  skin.SetSharedMesh(part);
  // The box was shifted to the hand's place first, and its centre stays at (1, 0, 0) once bound.
  // Had the bone's offset been added on top, it would sit at (2, 0, 0).
  skin.SetBones({&handA.GetTransform()});
  skin.SetRootBone(&rigA.GetTransform());
  EXPECT_EQ(skin.WorldBounds().center, Vector3(1, 0, 0));

  handA.GetTransform().SetLocalPosition({1, 2, 0});
  EXPECT_EQ(skin.WorldBounds().center, Vector3(1, 2, 0));
  handA.GetTransform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_EQ(skin.WorldBounds().center, Vector3(1, 2, 0));  // a box turned in place

  // Weighted halfway between two bones, a vertex moves half as far as the bone that moved.
  SceneObject& other = world.CreateObject("Other");
  auto quad = std::shared_ptr<Mesh>(MeshPrimitives::Quad());
  std::vector<BoneWeight> w(quad->Vertices().size());
  // Each vertex takes half its motion from bone 0 and half from bone 1. When only the second rises
  // by 4, the result is 0.5 × 0 + 0.5 × 4 = 2.
  for (BoneWeight& bw : w) bw = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
  quad->SetBoneWeights(w);
  auto& blend = body.AddComponent<SkinnedMeshRenderer>();
  blend.SetSharedMesh(quad);
  blend.SetBones({&rigA.GetTransform(), &other.GetTransform()});
  EXPECT_EQ(blend.WorldBounds().center, Vector3(0, 0, 0));
  other.GetTransform().SetPosition({0, 4, 0});
  EXPECT_EQ(blend.WorldBounds().center, Vector3(0, 2, 0));

  // Handing over: the hand of another rig (same names) carries the part now.
  SceneObject& rigB = world.CreateObject("RigB");
  rigB.GetTransform().SetPosition({0, 0, 10});
  SceneObject& handB = world.CreateObject("Hand", &rigB.GetTransform());
  handB.GetTransform().SetLocalPosition({1, 0, 0});
  // The new bone is the one called Hand below the given root, so names must match between rigs.
  // The box lands at the new rig's (0, 0, 10) plus the hand's (1, 0, 0).
  skin.RebindTo(rigB.GetTransform());
  EXPECT_EQ(skin.RootBone(), &rigB.GetTransform());
  EXPECT_EQ(skin.Bones()[0], &handB.GetTransform());
  EXPECT_EQ(skin.WorldBounds().center, Vector3(1, 0, 10));
}

TEST(MeshLibrary, PrimitivesHaveUvsAndFaceOutwards) {
  for (const char* name : {"Box", "Sphere", "Capsule", "Cylinder", "Cone", "Plane", "Quad"}) {
    auto mesh = MeshLibrary::Instance().Find(name);
    ASSERT_TRUE(mesh) << name;
    EXPECT_TRUE(mesh->IsValid()) << name;
    EXPECT_EQ(mesh->Uvs().size(), mesh->Vertices().size()) << name;
    // Every face's winding agrees with its normals (clockwise seen from outside).
    const auto& p = mesh->Vertices();
    const auto& n = mesh->Normals();
    const auto& i = mesh->Indices();
    int wrong = 0;
    for (size_t t = 0; t + 2 < i.size(); t += 3) {
      Vector3 face = Vector3::Cross(p[i[t + 1]] - p[i[t]], p[i[t + 2]] - p[i[t]]);
      // The cross product gives the side the winding faces, and the sum of the three normals gives
      // the side the shading faces. The small negative limit lets triangles with no area through,
      // as their cross product is zero.
      if (Vector3::Dot(face, n[i[t]] + n[i[t + 1]] + n[i[t + 2]]) < -1e-6f) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << name;
  }
  EXPECT_EQ(MeshLibrary::Instance().Find("Capsule")->LocalBounds().Size(), Vector3(1, 2, 1));
  EXPECT_EQ(MeshLibrary::Instance().Find("Teapot"), nullptr);
}

}  // namespace
}  // namespace engine
