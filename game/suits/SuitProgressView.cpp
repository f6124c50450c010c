/*
 * Hides one canvas group by its alpha and opens another by switching on alpha, interaction and
 * raycast blocking together; either reference may be unset.
 */
#include "game/suits/SuitProgressView.h"

#include "engine/data/RefField.h"
#include "engine/ui/CanvasGroup.h"

namespace Assets::Project::Scripts::UI {

void SuitProgressView::Visit(engine::FieldVisitor& v) {
  v.Field("canvasGroup", canvasGroup);
  v.Field("mainWinPart", mainWinPart);
}

void SuitProgressView::Switch() {
  if (canvasGroup) canvasGroup->SetAlpha(0);
  if (!mainWinPart) return;
  mainWinPart->SetAlpha(1);
  mainWinPart->SetInteractable(true);
  mainWinPart->SetBlocksRaycasts(true);
}

}  // namespace Assets::Project::Scripts::UI
