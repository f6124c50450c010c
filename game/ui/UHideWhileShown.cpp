/*
 * Compares the watched canvas with the remembered state late in the frame and writes to the listed
 * canvases only when that state changes.
 */
#include "game/ui/UHideWhileShown.h"

#include "engine/data/RefField.h"
#include "engine/ui/Canvas.h"

void UHideWhileShown::Visit(engine::FieldVisitor& v) {
  v.Field("watched", watched);
  v.Field("canvases", canvases);
}

void UHideWhileShown::OnLateFrame() {
  const bool hide = watched && watched->Enabled();
  if (hide == hidden_) return;
  hidden_ = hide;
  for (const engine::Ref<engine::Canvas>& canvas : canvases)
    if (canvas) canvas->SetEnabled(!hide);
}
