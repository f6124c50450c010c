#pragma once

// Registers the start screen and the store.
void RegisterSuitsTypes();
