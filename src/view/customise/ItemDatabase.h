#pragma once
// The cosmetic item catalogue. ItemDatabase defines the choice numbers (an
// item's choice is its position in the list of its kind, the index of the
// sprite lists of the cosmetic layers); SampleInventory is the set the
// customisation grid shows. Both hold the same items, read from the sprite
// manifest's "catalogue"; the database is one per client and outlives scenes.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "persistence/Cosmetics.h"
#include "platform/render/Sprite.h"

namespace platform {
class Context;
}

namespace Morvet {

class ContentSprites;

struct CosmeticItemData {
  platform::Sprite icon;
  CosmeticType itemType = CosmeticType::Hat;
  std::int32_t price = 0;  // shown only; nothing is charged
};
using CosmeticItemPtr = std::shared_ptr<const CosmeticItemData>;
using CosmeticList = std::vector<CosmeticItemPtr>;

// The ten lists, in the catalogue's order.
struct CosmeticLists {
  CosmeticList hats, bodys, eyes, mouths, ears, hairs, glasses, masks, cosmetics, pupil;
  // The list of a kind (ears included).
  const CosmeticList& List(CosmeticType type) const;
};

class ItemDatabase : public CosmeticLists {
 public:
  // The client's database, read from its content on first use.
  static const ItemDatabase& Of(platform::Context& ctx);
  // Reads the catalogue lists of `sprites`; an entry whose kind does not
  // match its list is logged and left out.
  static ItemDatabase Read(const ContentSprites& sprites);
  // Position of this very item in its kind's list, or -1.
  int IndexOf(const CosmeticItemPtr& item) const;
};

// The grid's items: the database's own.
struct SampleInventory : CosmeticLists {
  static SampleInventory Of(platform::Context& ctx) { return {ItemDatabase::Of(ctx)}; }
};

}  // namespace Morvet
