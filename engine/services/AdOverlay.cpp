/*
 * Draws the ads with widgets that are built on first need and afterwards only switched on and off.
 * The calls that show something go through Root, which creates the canvas with its banner,
 * full-screen and debugger panels, each inactive, and keeps a Ref to what later calls change.
 * HideFullScreen and the per-frame calls work on those Refs and build nothing. The texts last
 * shown are remembered, so the frame calls touch a label only on a change. Presses on the close
 * controls go out to AdNetwork.
 */
#include "engine/services/AdOverlay.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace engine::services {
namespace {

// Above every screen of the game, the loading screen included.
constexpr int kSortOrder = 30000;

// Anchors are fractions of the parent, from 0,0 at the bottom left to 1,1 at the top right. The
// banner's {0, 0} to {1, 0} is the full bottom edge, so its size adds only the height, 84.
SceneObject& Element(World& world, const std::string& name, SceneObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                     Vector2 pivot, Vector2 position, Vector2 size) {
  SceneObject& o = world.CreateObject(name, &parent.GetTransform());
  auto& rt = o.AddComponent<RectTransform>();
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetPivot(pivot);
  rt.SetAnchoredPosition(position);
  rt.SetSizeDelta(size);
  return o;
}

// Anchors at opposite corners with no offset and no extra size make the element cover its whole
// parent.
SceneObject& Stretch(World& world, const std::string& name, SceneObject& parent) {
  return Element(world, name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

Label& Text(SceneObject& o, std::string_view text, int size, TextAnchor anchor, Color color) {
  auto& label = o.AddComponent<Label>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetAlignment(anchor);
  label.SetColor(color);
  // The text lets touches through, so a press on a caption reaches the button under it.
  label.SetRaycastTarget(false);
  return label;
}

// The button hangs from the parent's top right corner, so negative offsets move it inwards. The
// handler is a plain function pointer: a lambda passed here cannot capture, so the button holds no
// pointer to the overlay.
Button& CloseButton(World& world, SceneObject& parent, Vector2 position, std::string_view text, void (*onClick)()) {
  SceneObject& o = Element(world, "Close", parent, {1, 1}, {1, 1}, {1, 1}, position, {150, 64});
  o.AddComponent<Image>().SetColor({0.92f, 0.92f, 0.95f, 1});
  auto& button = o.AddComponent<Button>();
  button.onClick.AddListener(onClick);
  Text(Stretch(world, "Label", o), text, 30, TextAnchor::MiddleCenter, {0.1f, 0.1f, 0.12f, 1});
  return button;
}

}  // namespace

AdOverlay::AdOverlay(World& world) : world_(world) {}

// The widgets live in the world, so they have to be destroyed here. The Ref gives null when
// nothing was built or the root has already gone; the world itself must still exist.
AdOverlay::~AdOverlay() {
  if (SceneObject* root = root_.Get()) world_.Destroy(*root);
}

// Gives the root, building the whole tree if there is none. Because the Ref is tested and not a
// flag, a root destroyed from outside is built afresh and the Refs move to the new widgets.
SceneObject& AdOverlay::Root() {
  if (SceneObject* root = root_.Get()) return *root;
  SceneObject& root = world_.CreateObject("AdOverlay");
  world_.DontDestroyOnLoad(root);
  root.AddComponent<RectTransform>();
  auto& canvas = root.AddComponent<Canvas>();
  canvas.SetSortOrder(kSortOrder);
  canvas.SetReferenceResolution({540, 960});
  canvas.SetMatchWidthOrHeight(0.5f);
  root_.Reset(&root);

  // The banner: a strip along the bottom edge that takes the touches on it.
  SceneObject& banner = Element(world_, "Banner", root, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 84});
  banner.AddComponent<Image>().SetColor({0.16f, 0.18f, 0.26f, 1});
  Text(Stretch(world_, "Label", banner), "Ad banner", 28, TextAnchor::MiddleCenter, {0.85f, 0.88f, 0.95f, 1});
  // Root also runs on behalf of the other panels, which must not bring up the banner.
  banner.SetActive(false);
  banner_.Reset(&banner);

  // The full-screen ad: it takes every touch, so nothing under it reacts.
  SceneObject& full = Stretch(world_, "FullScreen", root);
  full.AddComponent<Image>().SetColor({0.06f, 0.07f, 0.10f, 0.97f});
  title_.Reset(&Text(Element(world_, "Title", full, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 140}, {-40, 80}), "",
                     40, TextAnchor::MiddleCenter, {1, 1, 1, 1}));
  countdown_.Reset(&Text(Element(world_, "Countdown", full, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {-40, 140}),
                         "", 110, TextAnchor::MiddleCenter, {1.0f, 0.82f, 0.25f, 1}));
  hint_.Reset(&Text(Element(world_, "Hint", full, {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, -120}, {-60, 90}), "", 26,
                    TextAnchor::MiddleCenter, {0.8f, 0.82f, 0.88f, 1}));
  // This only tells the network; the panel stays until HideFullScreen is called.
  CloseButton(world_, full, {-20, -20}, "Close", [] { AdNetwork::Close(); });
  full.SetActive(false);
  fullScreen_.Reset(&full);

  // The debugger: the ad states, over the top half.
  SceneObject& debugger = Element(world_, "Debugger", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, -60}, {-40, 420});
  debugger.AddComponent<Image>().SetColor({0.0f, 0.0f, 0.0f, 0.92f});
  states_.Reset(&Text(Element(world_, "States", debugger, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -30}, {-40, -100}), "", 24,
                      TextAnchor::UpperLeft, {0.75f, 1.0f, 0.75f, 1}));
  Text(Element(world_, "Heading", debugger, {0, 1}, {1, 1}, {0, 1}, {20, -16}, {-200, 50}), "Ads debugger", 30,
       TextAnchor::UpperLeft, {1, 1, 1, 1});
  CloseButton(world_, debugger, {-12, -12}, "Close", [] { AdNetwork::HideMediationDebugger(); });
  debugger.SetActive(false);
  debugger_.Reset(&debugger);
  return root;
}

void AdOverlay::ShowFullScreen(AdFormat format, double duration) {
  Root();
  format_ = format;
  // A duration of zero or more never rounds up to -1, so the Tick below cannot return early and
  // the previous ad's texts are replaced.
  shownSeconds_ = -1;
  shownEarned_ = false;
  if (Label* t = title_.Get()) t->SetText(format == AdFormat::Rewarded ? "Rewarded video" : "Advertisement");
  fullScreen_->SetActive(true);
  Tick(duration, false);
}

void AdOverlay::Tick(double remaining, bool rewardEarned) {
  // Rounded up, so a number stays until its second has passed: 4.2 shows 5, 0.1 shows 1, and the
  // label goes blank only at 0.
  int seconds = static_cast<int>(std::ceil(remaining));
  if (seconds == shownSeconds_ && rewardEarned == shownEarned_) return;
  shownSeconds_ = seconds;
  shownEarned_ = rewardEarned;
  if (Label* c = countdown_.Get()) c->SetText(seconds > 0 ? std::to_string(seconds) : "");
  if (Label* h = hint_.Get()) {
    // For a rewarded video the hint follows the reward flag and not the clock.
    if (format_ == AdFormat::Rewarded) {
      h->SetText(rewardEarned ? "Reward earned. Close to go on." : "Watch to the end to earn the reward");
    } else {
      h->SetText(seconds > 0 ? "The game goes on when the ad ends" : "Close to go on");
    }
  }
}

void AdOverlay::HideFullScreen() {
  // Goes by the Ref and not through Root, so hiding before an ad was ever shown does not build the
  // tree.
  if (SceneObject* f = fullScreen_.Get()) f->SetActive(false);
}

void AdOverlay::SetBannerVisible(bool visible, BannerPosition position, Color) {
  Root();
  if (auto* rt = banner_->GetComponent<RectTransform>()) {
    // Anchors and pivot move to the same edge, y 1 for the top and 0 for the bottom, so the strip
    // lies inside the screen and flush with that edge.
    bool top = position == BannerPosition::TopCenter;
    rt->SetAnchors({0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f});
    rt->SetPivot({0.5f, top ? 1.0f : 0.0f});
  }
  banner_->SetActive(visible);
}

void AdOverlay::SetDebuggerOpen(bool open, const std::string& states) {
  Root();
  if (debugger_->ActiveSelf() == open) return;
  // The panel must be active before UpdateDebugger runs, since that ignores a closed one. Clearing
  // the remembered text lets the states be written again even if they match the last opening.
  debugger_->SetActive(open);
  shownStates_.clear();
  if (open) UpdateDebugger(states);
}

void AdOverlay::UpdateDebugger(const std::string& states) {
  if (!DebuggerShown() || states == shownStates_) return;
  shownStates_ = states;
  if (Label* s = states_.Get()) s->SetText(states);
}

// These three are also false before the first build and after the widget is destroyed.
bool AdOverlay::FullScreenShown() const { return fullScreen_ && fullScreen_->ActiveSelf(); }
bool AdOverlay::BannerShown() const { return banner_ && banner_->ActiveSelf(); }
bool AdOverlay::DebuggerShown() const { return debugger_ && debugger_->ActiveSelf(); }

}  // namespace engine::services
