// Registers the hero's movement types: controller, state objects, zones and cameras.
#pragma once

void RegisterPlayerTypes();
