// Registers the rendering subsystem's types (the render-scale manager and its labels, the outline
// feature and the highlights that use it) and the outline's shaders.
#pragma once

void RegisterRenderingTypes();
