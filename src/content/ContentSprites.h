#pragma once
// Pictures of the sprite manifest (sprites/manifest.json) by name, for the
// menu and the cosmetic layers. The transparent "empty" entry reads as no
// sprite, so a layer given it shows nothing.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/render/AnimatorController.h"
#include "platform/render/Sprite.h"

namespace platform {
class Context;
class Resources;
}  // namespace platform

namespace Morvet {

// One entry of the manifest's cosmetic item catalogue.
struct CatalogueItem {
  std::string icon;      // sprite name
  std::string itemType;  // "Hat", "Body", ...
  int price = 0;
};

class ContentSprites {
 public:
  // Read once per client from its content; a missing or broken manifest is
  // logged and gives no sprites.
  static const ContentSprites& Of(platform::Context& ctx);
  static ContentSprites Load(const platform::Resources& resources);

  // The sprite of a name such as "ui/panel"; no sprite for "empty" or an
  // unknown name.
  platform::Sprite Get(const std::string& name) const;
  // The file of a sprite name: the manifest's, or sprites/<name>.svg for a
  // name it does not list (the one place that rule is written).
  std::string File(const std::string& name) const;
  // A list of the manifest's "cosmetics" section ("hatSprites", ...).
  std::vector<platform::Sprite> CosmeticList(const std::string& list) const;
  // A list of the manifest's "catalogue" section ("hats", "bodys", ...);
  // empty when unknown.
  const std::vector<CatalogueItem>& CatalogueList(const std::string& list) const;
  // A list of one playable character's entry ("bodySprites"); empty when unknown.
  std::vector<platform::Sprite> CharacterList(const std::string& character, const std::string& list) const;
  // A sprite name of a character entry ("hands/back"); empty when unknown.
  std::string CharacterPiece(const std::string& character, const std::string& path) const;
  // A canvas point of the character's resting pose ("hand_back"); nothing when unknown.
  std::optional<platform::Vec2> RestingPoint(const std::string& character, const std::string& point) const;
  // Names of the cosmetic layers, back to front.
  const std::vector<std::string>& layerOrder() const { return layerOrder_; }
  // The manifest's layer order, or the built-in one when it names none.
  std::vector<std::string> DrawingLayerOrder() const;
  // Canvas pixels of the two pupils' centres.
  const std::vector<platform::Vec2>& pupilAnchors() const { return pupilAnchors_; }
  // Seconds an animation ("explosion") plays: its frames over its rate;
  // `fallback` when the manifest lacks it.
  float AnimationSeconds(const std::string& animation, float fallback) const;
  // Frames and rate of an animation ("pip_run"); no frames when unknown.
  platform::AnimationClip Clip(const std::string& name) const;
  // A map theme's piece ("ground_top", "backgrounds/far") as a sprite name.
  std::string ThemePiece(const std::string& theme, const std::string& piece) const;
  // Parallax factor of a background sprite (0: fixed to the camera).
  float Parallax(const std::string& name) const;
  bool empty() const { return sprites_.empty(); }

 private:
  std::map<std::string, platform::Sprite> sprites_;
  std::map<std::string, std::vector<std::string>> cosmeticLists_;
  std::map<std::string, std::vector<CatalogueItem>> catalogue_;
  std::map<std::string, std::map<std::string, std::vector<std::string>>> characterLists_;
  std::map<std::string, std::map<std::string, std::string>> characterPieces_;
  std::map<std::string, std::map<std::string, platform::Vec2>> restingPoints_;
  std::vector<std::string> layerOrder_;
  std::vector<platform::Vec2> pupilAnchors_;
  std::map<std::string, float> animationSeconds_;
  std::map<std::string, platform::AnimationClip> clips_;
  std::map<std::string, std::map<std::string, std::string>> themes_;
  std::map<std::string, float> parallax_;
};

// Sorting order of a held item (weapon, melee graphic) among a character's
// drawn layers: the place "weapon" keeps in the layer order, between the hats
// and the front hand.
int HeldItemSortingOrder(const ContentSprites& sprites, int baseSortingOrder = 6);

}  // namespace Morvet
