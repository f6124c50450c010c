// Registers the ads, analytics and attribution components and hooks the ads manager and the
// analytics module into the game flow.
#pragma once

void RegisterMarketingTypes();
