/*
 * Writes to the trace where the fighters and the free part of the screen lie, in pixels. Each
 * OnRender first compares the enemies that held the hero in the last frame with the hero's health,
 * to find and follow a killer, and then gathers the present holders and writes a line for each one
 * that draws something. holders_ links the two halves across frames, so it must be read before it
 * is cleared and refilled. DrawnBox measures the fighters and View the free area.
 */
#include "ViewTrace.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/services/AdNetwork.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyReactZone.h"
#include "game/combat/Player.h"
#include "game/player/Health.h"

namespace {

// Interface pieces that lie wholly in this top fraction of the screen make the HUD's band.
constexpr float kTopBand = 0.25f;
// The ad banner's strip when no banner is drawn (headless runs): the stand-in overlay's 84
// reference pixels on its 540 x 960 canvas, matched halfway between width and height.
constexpr float kBannerReference = 84;
// How long after a kill the killer is followed (frames).
constexpr int kKillerFrames = 90;

// The screen rectangle of what an object draws (its meshes, not its lines or particles), in pixels.
struct ScreenBox {
  // Starts inside out, so the first point added sets all four edges and a box that got none reads
  // as empty.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool Empty() const { return x1 < x0; }
  void Add(const engine::Camera& camera, const engine::Bounds& b) {
    const engine::Vector3 lo = b.Min(), hi = b.Max();
    // The bits of i choose the corner: 5 is high x, low y, high z. All eight are projected because
    // any of them can be outermost on the screen.
    for (int i = 0; i < 8; ++i) {
      const engine::Vector3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
      const engine::Vector3 p = camera.WorldToScreenPoint(corner);
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  }
};

ScreenBox DrawnBox(const engine::Camera& camera, const engine::SceneObject& object) {
  ScreenBox box;
  // The callback answers false even for a renderer it used, so that the search goes on to the
  // others.
  object.AnyComponentInChildren<engine::MeshRenderer>(false, [&](const engine::MeshRenderer* r) {
    if (r->Enabled()) box.Add(camera, r->WorldBounds());
    return false;
  });
  object.AnyComponentInChildren<engine::SkinnedMeshRenderer>(false, [&](const engine::SkinnedMeshRenderer* r) {
    if (r->Enabled()) box.Add(camera, r->WorldBounds());
    return false;
  });
  return box;
}

bool Holds(const Enemy& enemy) {
  const EnemyReactZone* zone = enemy.reactZone.Get();
  return zone && zone->isActivated && !enemy.IsDead();
}

engine::trace::Args& AddBox(engine::trace::Args& args, float x0, float y0, float x1, float y1) {
  return args.Add(x0).Add(y0).Add(x1).Add(y1);
}

}  // namespace

// heroSeen_ has to fall with the rest: left true, it would keep the next scene's player from being
// looked up, and the missing player would count as dead.
void ViewTrace::OnSceneUnloaded(engine::Scene&) {
  holders_.clear();
  killer_.Reset();
  killerFrames_ = 0;
  heroSeen_ = false;
}

engine::UiRect ViewTrace::View() const {
  const float width = static_cast<float>(engine::Screen::Width()), height = static_cast<float>(engine::Screen::Height());
  // The scale is the geometric mean of the two ratios: 1080 x 1920 gives sqrt(2 * 2) = 2, so a
  // strip of 168 pixels. An active banner's own top edge replaces this.
  float bottom = kBannerReference * std::sqrt(width / 540 * height / 960);
  if (const engine::SceneObject* banner = world_.Find("AdOverlay/Banner"))
    if (const auto* rect = banner->GetComponent<engine::RectTransform>(); rect && banner->ActiveInHierarchy())
      bottom = rect->ScreenRect().YMax();
  float top = height;
  for (const engine::Graphic* graphic : world_.FindObjectsOfType<engine::Graphic>()) {
    if (!graphic->Enabled() || graphic->Color().a <= 0 || dynamic_cast<const engine::RaycastArea*>(graphic)) continue;
    const engine::Canvas* canvas = graphic->GetComponentInParent<engine::Canvas>();
    if (canvas && !canvas->Enabled()) continue;
    const engine::RectTransform* rect = graphic->GetRectTransform();
    if (!rect) continue;
    const engine::UiRect r = rect->ScreenRect();
    // r.y is the lower edge. On a screen 1920 high a piece counts only from 1440 up, so a
    // full-screen panel, which starts at 0, does not shrink the view.
    if (r.width <= 0 || r.height <= 0 || r.y < (1 - kTopBand) * height) continue;
    top = std::min(top, r.y);
  }
  return {0, bottom, width, std::max(0.0f, top - bottom)};
}

void ViewTrace::OnRender() {
  if (!engine::trace::Enabled()) return;
  // Looked for until found once in a scene. A player who disappears later is not searched for
  // again, which lets the test below take the absence for death.
  if (!player_ && !heroSeen_) {
    player_.Reset(world_.FindObjectOfType<Player>());
    heroSeen_ = player_.Get() != nullptr;
  }
  const Player* player = player_.Get();
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera) return;
  // A holder let go of a hero it killed: follow the killer for a while.
  const auto* health = player ? player->Object().GetComponent<Skyrail::Gameplay::Health>() : nullptr;
  const bool dead = heroSeen_ && (!health || health->CurrentHealth() <= 0);
  for (const engine::Ref<Enemy>& ref : holders_) {
    const Enemy* enemy = ref.Get();
    // The first living enemy that has let go becomes the killer. While killer_ still refers to it
    // no other is chosen, even after the countdown has ended.
    if (dead && enemy && !Holds(*enemy) && !enemy->IsDead() && !killer_) {
      killer_ = ref;
      killerFrames_ = kKillerFrames;
    }
  }
  // Cleared before the early returns below, so a frame without a hold leaves no old holders to be
  // blamed for a later death.
  holders_.clear();
  if (const Enemy* killer = killer_.Get(); killer && killerFrames_ > 0) {
    // The countdown starts in the frame the killer is found, so there are at most 90 lines.
    --killerFrames_;
    const ScreenBox box = DrawnBox(*camera, killer->Object());
    const engine::UiRect view = View();
    engine::trace::Args args;
    args.Add(killer->Object().Name());
    AddBox(args, box.x0, box.y0, box.x1, box.y1);
    AddBox(args, view.x, view.y, view.XMax(), view.YMax());
    engine::trace::Write("view", "View.Killer", args);
  }
  // Only while something holds the game in slow motion: the rest of the run costs nothing.
  if (!player || player->TimeLocks() == 0) return;
  const std::vector<Enemy*> enemies = world_.FindObjectsOfType<Enemy>();
  for (Enemy* enemy : enemies)
    if (Holds(*enemy)) holders_.emplace_back(enemy);
  if (holders_.empty()) return;
  const ScreenBox hero = DrawnBox(*camera, player->Object());
  // Leaves holders_ filled: a hero who is not drawn gets no lines, but the next frame can still
  // find the killer.
  if (hero.Empty()) return;
  const engine::UiRect view = View();
  for (const engine::Ref<Enemy>& ref : holders_) {
    const Enemy* enemy = ref.Get();
    const ScreenBox box = DrawnBox(*camera, enemy->Object());
    if (box.Empty()) continue;
    engine::trace::Args args;
    args.Add(enemy->Object().Name());
    AddBox(args, box.x0, box.y0, box.x1, box.y1);
    AddBox(args, hero.x0, hero.y0, hero.x1, hero.y1);
    AddBox(args, view.x, view.y, view.XMax(), view.YMax());
    engine::trace::Write("view", "View.Enemy", args);
  }
}
