#include "game/suits/Store.h"

#include "engine/data/RefField.h"
#include "engine/ui/Canvas.h"

namespace Skyrail::UI {

void Store::Visit(engine::FieldVisitor& v) { v.Field("canvas", canvas); }

void Store::OnCreate() {
  if (canvas) canvas->SetEnabled(false);
}

bool Store::IsOpen() const { return canvas && canvas->Enabled(); }

// The interstitial asked for on opening belongs to the ads manager, which does not exist yet.
void Store::OpenStore() {
  if (canvas) canvas->SetEnabled(true);
  onState.Invoke(true);
}

void Store::CloseStore() {
  if (canvas) canvas->SetEnabled(false);
  onState.Invoke(false);
}

}  // namespace Skyrail::UI
