// The outline's shaders, registered with the shader library before any material names them:
// "Outline/Flat" (the mask: one flat colour, opaque), "Outline/Blur" (a 3 x 3 tent, taps
// _BlurSize texels apart in the coarser of its source and target) and "Outline/Composite" (the ring where the blurred mask
// spreads past the mask, alpha-blended over the image). GLSL 3.30 kept to what OpenGL ES 3.0 takes.
#pragma once

namespace Rendering::Outline {

void RegisterOutlineShaders();

}  // namespace Rendering::Outline
