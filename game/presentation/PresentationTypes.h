#pragma once

// Registers the hero's presentation components and the animation setting asset.
void RegisterPresentationTypes();
