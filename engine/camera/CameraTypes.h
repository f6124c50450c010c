// Registers the camera module's types (paths, virtual cameras, the brain, timelines) for data.
#pragma once

namespace engine {
void RegisterCameraTypes();
}
