#pragma once

// Registers the game's interface screens and fills the loading-screen hook of the game flow.
void RegisterUiScreenTypes();
