#include "view/hud/ScoreboardItem.h"

#include "localization/Languages.h"
#include "persistence/DataCarrier.h"
#include "platform/ui/Text.h"

namespace Morvet {

void ScoreboardItem::Start() {
  platform::Text* name = nameText.Get();
  if (!name || !represented) return;
  name->text = represented->playerName;
  name->color = represented->isMine ? you : others;
  // Under a right-to-left header the names align to the right as it does.
  name->rightToLeft = Localization::WritesRightToLeft(DataCarrier::Of(context()).language);
}

}  // namespace Morvet
