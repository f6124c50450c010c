// What a person sees of the stand-in ad network in a window: a full-screen ad with a countdown and
// a close control, the banner as a strip at the bottom, and the debugger panel listing the ad
// states. Built from interface widgets on a canvas above everything, kept across scene loads.
#pragma once

#include "engine/core/Ref.h"
#include "engine/services/AdNetwork.h"

namespace engine {
class World;
class SceneObject;
class Label;
}  // namespace engine

namespace engine::services {

class AdOverlay : public AdPresenter {
 public:
  explicit AdOverlay(World& world);
  ~AdOverlay() override;
  AdOverlay(const AdOverlay&) = delete;
  AdOverlay& operator=(const AdOverlay&) = delete;

  void ShowFullScreen(AdFormat format, double duration) override;
  void Tick(double remaining, bool rewardEarned) override;
  void HideFullScreen() override;
  void SetBannerVisible(bool visible, BannerPosition position, Color background) override;
  void SetDebuggerOpen(bool open, const std::string& states) override;
  bool DebuggerOpen() const override { return DebuggerShown(); }
  void UpdateDebugger(const std::string& states) override;

  bool FullScreenShown() const;
  bool BannerShown() const;
  bool DebuggerShown() const;

 private:
  SceneObject& Root();

  World& world_;
  Ref<SceneObject> root_, fullScreen_, banner_, debugger_;
  Ref<Label> title_, countdown_, hint_, states_;
  AdFormat format_ = AdFormat::Interstitial;
  std::string shownStates_;
  int shownSeconds_ = -1;
  bool shownEarned_ = false;
};

}  // namespace engine::services
