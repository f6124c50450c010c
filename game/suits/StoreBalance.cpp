/*
 * Writes the player's money into the store label as converted text, once on the first frame and
 * again on each change event.
 */
#include "game/suits/StoreBalance.h"

#include "engine/data/RefField.h"
#include "engine/ui/Label.h"
#include "game/core/Extensions.h"
#include "game/core/GameManager.h"
#include "game/core/PlayerAccount.h"
#include "game/core/StageProgressManager.h"

namespace Skyrail::UI {

void StoreBalance::Visit(engine::FieldVisitor& v) { v.Field("label", label); }

void StoreBalance::OnFirstFrame() {
  // The event only reports changes, so the starting balance has to be fetched from the account.
  if (::PlayerAccount* account = GameManager::PlayerAccount()) MoneyChangeHandler(account->Money().GetValue());
  if (StageProgressManager* progress = GameManager::StageProgressManager())
    progress->onMoneyChange.AddListener(this, &StoreBalance::MoneyChangeHandler);
}

void StoreBalance::MoneyChangeHandler(int money) {
  if (label) label->SetText(Extensions::GetConvertedValue(money));
}

}  // namespace Skyrail::UI
