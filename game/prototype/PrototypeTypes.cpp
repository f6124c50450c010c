/*
 * Registers the prototype's component types by name and then its shader, all behind a flag that
 * lets the body run once.
 */
#include "game/prototype/PrototypeTypes.h"

#include "engine/core/TypeBuilder.h"
#include "game/prototype/AnimatonTest.h"
#include "game/prototype/DotController.h"
#include "game/prototype/Gyrant.h"
#include "game/prototype/Locomotion.h"
#include "game/prototype/ParameterReadout.h"
#include "game/prototype/PathTest.h"
#include "game/prototype/ScrollingShaders.h"
#include "game/prototype/TextureUVAnimator.h"

void RegisterPrototypeTypes() {
  // Set before any work is done, so a repeated or nested call returns without registering a type
  // twice.
  static bool done = false;
  if (done) return;
  done = true;
  using engine::Component;
  using engine::TypeBuilder;
  TypeBuilder<Gyrant>("Gyrant").Base<Component>();
  TypeBuilder<Locomotion>("Locomotion").Base<Component>();
  TypeBuilder<DotController>("DotController").Base<Component>();
  // The registered name leaves out the namespace, so it has to differ from the other registered
  // names by itself.
  TypeBuilder<Assets::Gyrant::TextureUVAnimator>("TextureUVAnimator").Base<Component>();
  // Exposing Apply by name is what lets a binding reach it without a C++ call.
  TypeBuilder<AnimatonTest>("AnimatonTest").Base<Component>().Expose("Apply", &AnimatonTest::Apply);
  TypeBuilder<PathTest>("PathTest").Base<Component>();
  TypeBuilder<ParameterReadout>("ParameterReadout").Base<Component>();
  // Materials name their shader when they are read, so it is there before any scene loads.
  prototype::RegisterScrollingShaders();
}
