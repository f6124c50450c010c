// Runs the outside services inside the frame (phase 7): delivers the ad network's due answers,
// re-reads the remote values when their file changed, and takes the analytics client's messages. Made once by the application
// next to the other world systems; `visible` adds the ad overlay (a window or offscreen pictures).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/AdOverlay.h"
#include "engine/services/ServicesSettings.h"

namespace engine::services {

struct ServicesSetup {
  std::string dataFolder;  // services.json and remote_values.json live here
  std::string overrides;   // --services K=V,... (already checked)
  bool visible = false;    // draw the ads
  bool autoClose = true;   // full-screen ads end by themselves when their time is up
  bool offline = false;    // --offline: analytics keeps everything queued
  bool replay = false;     // --replay: analytics queues and asks nothing
};

class ServicesSystem : public WorldSystem {
 public:
  // Reads services.json (its problems are logged once, with the file and the place, and the
  // defaults stay), starts following remote_values.json, opens the analytics queue and hooks the
  // scripts' "ad" entries. The destructor ends the analytics upload thread.
  ServicesSystem(World& world, const ServicesSetup& setup);
  ~ServicesSystem() override;
  ServicesSystem(const ServicesSystem&) = delete;
  ServicesSystem& operator=(const ServicesSystem&) = delete;

  void OnAfterFrame() override;
  AdOverlay* Overlay() { return overlay_.get(); }

  // services.json read from `folder`, then the overrides; problems go to `errors`.
  static ServicesSettings ReadSettings(const std::string& folder, const std::string& overrides,
                                       std::vector<std::string>& errors);

 private:
  World& world_;
  std::unique_ptr<AdOverlay> overlay_;
  double nextPoll_ = 0;
};

}  // namespace engine::services
