#include "ViewTrace.h"

#include <algorithm>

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

namespace {

// Interface pieces that lie wholly in this top fraction of the screen make the HUD's band.
constexpr float kTopBand = 0.25f;

// The screen rectangle of what an object draws (its meshes, not its lines or particles), in pixels.
struct ScreenBox {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  bool Empty() const { return x1 < x0; }
  void Add(const engine::Camera& camera, const engine::Bounds& b) {
    const engine::Vector3 lo = b.Min(), hi = b.Max();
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

}  // namespace

void ViewTrace::OnRender() {
  if (!engine::trace::Enabled()) return;
  if (!player_) player_.Reset(world_.FindObjectOfType<Player>());
  const Player* player = player_.Get();
  // Only while something holds the game in slow motion: the rest of the run costs nothing.
  if (!player || player->TimeLocks() == 0) return;
  const engine::Camera* camera = engine::Camera::Main();
  if (!camera) return;
  const std::vector<Enemy*> enemies = world_.FindObjectsOfType<Enemy>();
  if (std::none_of(enemies.begin(), enemies.end(), [](const Enemy* e) { return Holds(*e); })) return;
  const float width = static_cast<float>(engine::Screen::Width()), height = static_cast<float>(engine::Screen::Height());
  // The view: the screen less the banner at the bottom and the HUD's band at the top.
  float bottom = 0, top = height;
  if (engine::services::AdNetwork::IsBannerVisible())
    if (const engine::SceneObject* banner = world_.Find("AdOverlay/Banner"); banner && banner->ActiveInHierarchy())
      if (const auto* rect = banner->GetComponent<engine::RectTransform>()) bottom = rect->ScreenRect().YMax();
  for (const engine::Graphic* graphic : world_.FindObjectsOfType<engine::Graphic>()) {
    if (!graphic->Enabled() || graphic->Color().a <= 0 || dynamic_cast<const engine::RaycastArea*>(graphic)) continue;
    const engine::Canvas* canvas = graphic->GetComponentInParent<engine::Canvas>();
    if (canvas && !canvas->Enabled()) continue;
    const engine::RectTransform* rect = graphic->GetRectTransform();
    if (!rect) continue;
    const engine::UiRect r = rect->ScreenRect();
    if (r.width <= 0 || r.height <= 0 || r.y < (1 - kTopBand) * height) continue;
    top = std::min(top, r.y);
  }
  const ScreenBox hero = DrawnBox(*camera, player->Object());
  if (hero.Empty()) return;
  for (const Enemy* enemy : enemies) {
    if (!Holds(*enemy)) continue;
    const ScreenBox box = DrawnBox(*camera, enemy->Object());
    if (box.Empty()) continue;
    engine::trace::Write("view", "View.Enemy",
                         engine::trace::Args()
                             .Add(enemy->Object().Name())
                             .Add(box.x0).Add(box.y0).Add(box.x1).Add(box.y1)
                             .Add(hero.x0).Add(hero.y0).Add(hero.x1).Add(hero.y1)
                             .Add(0.0f).Add(bottom).Add(width).Add(top));
  }
}
