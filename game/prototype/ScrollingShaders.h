// The prototype effects' shader, "Prototype/Scrolled": an additive glow whose base texture is read
// through "_BaseMapTilingOffset" and whose noise texture through "_NoiseTilingOffset" (tiling in x, y,
// offset in z, w), the vectors the texture animators and beam lines scroll, so the scrolling shows.
// Keywords: _ROUND fades a particle's quad to a soft dot, _SOFTEDGE fades a strip across its width.
#pragma once

namespace prototype {

// Registers the shader with the shader library (again is harmless).
void RegisterScrollingShaders();

}  // namespace prototype
