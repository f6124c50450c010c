// Registers the developer tools' types (the cheat menu, the log recorder, the save inspector).
#pragma once

void RegisterDevtoolsTypes();
