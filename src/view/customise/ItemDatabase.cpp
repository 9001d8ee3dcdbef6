/*
 * Builds the cosmetic lists from the sprite catalogue and translates items to choice numbers. Read
 * checks entries by kind and list and appends the good ones in catalogue order, so that order
 * fixes the numbers. Of keeps one result per context, and since the items are shared pointers,
 * copies of the lists still refer to the same items that IndexOf looks for.
 */
#include "view/customise/ItemDatabase.h"

#include <algorithm>
#include <utility>

#include "content/ContentSprites.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"

namespace Morvet {

namespace {

// Read on the client's first use.
struct DatabaseSlot {
  explicit DatabaseSlot(platform::Context& ctx) : db(ItemDatabase::Read(ContentSprites::Of(ctx))) {}
  ItemDatabase db;
};

const std::pair<const char*, CosmeticType> kKinds[] = {
    {"Hat", CosmeticType::Hat},       {"Body", CosmeticType::Body},
    {"Eyes", CosmeticType::Eyes},     {"Pupils", CosmeticType::Pupils},
    {"Mouths", CosmeticType::Mouths}, {"Ears", CosmeticType::Ears},
    {"Hairs", CosmeticType::Hairs},   {"Glasses", CosmeticType::Glasses},
    {"Masks", CosmeticType::Masks},   {"Cosmetics", CosmeticType::Cosmetics},
};

}  // namespace

const CosmeticList& CosmeticLists::List(CosmeticType type) const {
  switch (type) {
    case CosmeticType::Hat: return hats;
    case CosmeticType::Body: return bodys;
    case CosmeticType::Eyes: return eyes;
    case CosmeticType::Pupils: return pupil;
    case CosmeticType::Mouths: return mouths;
    case CosmeticType::Ears: return ears;
    case CosmeticType::Hairs: return hairs;
    case CosmeticType::Glasses: return glasses;
    case CosmeticType::Masks: return masks;
    case CosmeticType::Cosmetics: return cosmetics;
  }
  // Reached just for a value outside the enum, so that a reference can still be returned.
  return hats;
}

const ItemDatabase& ItemDatabase::Of(platform::Context& ctx) { return ctx.Get<DatabaseSlot>().db; }

ItemDatabase ItemDatabase::Read(const ContentSprites& sprites) {
  ItemDatabase db;
  const std::pair<const char*, CosmeticList*> lists[] = {
      {"hats", &db.hats},           {"bodys", &db.bodys}, {"eyes", &db.eyes},       {"mouths", &db.mouths},
      {"ears", &db.ears},           {"hairs", &db.hairs}, {"glasses", &db.glasses}, {"masks", &db.masks},
      {"cosmetics", &db.cosmetics}, {"pupil", &db.pupil},
  };
  for (const auto& [name, list] : lists) {
    for (const CatalogueItem& e : sprites.CatalogueList(name)) {
      auto kind =
          std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return e.itemType == k.first; });
      // A left-out entry takes no number: if the third of five is dropped, the fourth gets choice
      // 2.
      if (kind == std::end(kKinds)) {
        platform::log::Error("ItemDatabase: catalogue list \"", name, "\" has an item of unknown kind \"", e.itemType,
                             "\"; it is left out");
        continue;
      }
      auto item = std::make_shared<CosmeticItemData>();
      item->icon = sprites.Get(e.icon);
      item->itemType = kind->second;
      item->price = e.price;
      // Compares addresses, not contents: a Hat item found in "eyes" resolves to db.hats, which
      // isn't the list being filled. Without this, IndexOf would search the wrong list for it.
      if (&db.List(item->itemType) != list) {
        platform::log::Error("ItemDatabase: a ", e.itemType, " item in list \"", name, "\" is left out");
        continue;
      }
      list->push_back(std::move(item));
    }
  }
  return db;
}

// Compares pointers, so a separate item with equal fields isn't found. The result -1 is also the
// choice for nothing worn.
int ItemDatabase::IndexOf(const CosmeticItemPtr& item) const {
  if (!item) return -1;
  const CosmeticList& list = List(item->itemType);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == item) return static_cast<int>(i);
  return -1;
}

}  // namespace Morvet
