#pragma once

// Registers the flying prototype's components, the test components and the prototype's shader.
void RegisterPrototypeTypes();
