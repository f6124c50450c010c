// Registers the ads components and hooks the ads manager into the game flow.
#pragma once

void RegisterMarketingTypes();
