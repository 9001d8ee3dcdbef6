/*
 * Writes the row's name and colour once, at Start, so `represented` must be set before then.
 */
#include "view/hud/ScoreboardItem.h"

#include "platform/ui/Text.h"

namespace Morvet {

void ScoreboardItem::Start() {
  platform::Text* name = nameText.Get();
  if (!name || !represented) return;
  name->text = represented->playerName;
  name->color = represented->isMine ? you : others;
}

}  // namespace Morvet
