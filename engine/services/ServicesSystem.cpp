/*
 * Connects the ad network, the remote values and analytics to the world's frame. The constructor
 * reads the settings once and hands them to the services before joining the world; each frame then
 * delivers ad answers, updates analytics and, when due, polls the remote values. The destructor
 * takes back the hooks that point into this object or its overlay.
 */
#include "engine/services/ServicesSystem.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/InputScript.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/RemoteValues.h"

namespace engine::services {

ServicesSettings ServicesSystem::ReadSettings(const std::string& folder, const std::string& overrides,
                                              std::vector<std::string>& errors) {
  ServicesSettings settings;
  // The file goes first so that the overrides win; a refused override list leaves the file's
  // values in place.
  if (!folder.empty()) settings.ApplyFile(folder + "/services.json", errors);
  std::string error;
  if (!overrides.empty() && !settings.ApplyOverrides(overrides, &error)) errors.push_back(error);
  return settings;
}

ServicesSystem::ServicesSystem(World& world, const ServicesSetup& setup) : world_(world) {
  std::vector<std::string> errors;
  ServicesSettings settings = ReadSettings(setup.dataFolder, setup.overrides, errors);
  for (const std::string& e : errors) LogError(e);
  AdNetwork::Configure(settings);
  AdNetwork::SetAutoClose(setup.autoClose);
  if (setup.visible) {
    overlay_ = std::make_unique<AdOverlay>(world);
    AdNetwork::SetPresenter(overlay_.get());
  }
  InputScript::SetAdListener([](std::string_view action) {
    if (action == "watch") {
      AdNetwork::Watch();
    } else {
      AdNetwork::Close();
    }
  });
  if (!setup.dataFolder.empty()) RemoteValues::Watch(setup.dataFolder + "/remote_values.json");
  Analytics::Configure({setup.dataFolder, settings, setup.offline, setup.replay});
  world_.AddSystem(this);
}

ServicesSystem::~ServicesSystem() {
  Analytics::Shutdown();
  world_.RemoveSystem(this);
  InputScript::SetAdListener({});
  // The network holds a plain pointer to the overlay, so it is cleared here, before overlay_ is
  // destroyed with the members.
  AdNetwork::SetPresenter(nullptr);
}

void ServicesSystem::OnAfterFrame() {
  // Unscaled, so ads and polling go on while the game's time scale is 0.
  double now = Time::UnscaledTime();
  AdNetwork::Update(now, Time::FrameCount());
  Analytics::Update();
  // A replay's readings are due in their own frames, the service's as much as the file's.
  if (now >= nextPoll_ || RemoteValues::Replaying()) {
    // Counted from now, not from the missed time, so a long frame causes one poll and no burst:
    // with a poll of 0.5, one at 2.3 sets the next to 2.8.
    nextPoll_ = now + AdNetwork::Settings().remoteValuesPoll;
    RemoteValues::Poll();
  }
}

}  // namespace engine::services
