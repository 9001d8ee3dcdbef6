#pragma once
// Draws a participant's cosmetic choice on a character: which sprite each
// layer (body, eyes, pupils, mouth, hair, glasses, mask, back cosmetic, hats)
// shows and how body, eyes and hat are tinted. Lives on every character
// object next to its PlayerController (match characters and previews alike).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "persistence/Cosmetics.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Sprite.h"

namespace platform {
class Context;
class GameObject;
class SpriteRenderer;
}  // namespace platform

namespace Morvet {

class ContentSprites;
class PlayerController;

class CosmeticsManager : public platform::Component {
 public:
  using Layer = platform::Ref<platform::SpriteRenderer>;
  using Sprites = std::vector<platform::Sprite>;

  // ---- the choices last applied ----
  std::int32_t chosenHat = 0, chosenBody = 0, chosenEye = 0, chosenPupil = 0, chosenMouth = 0;
  std::int32_t chosenEar = 0;  // never written
  std::int32_t chosenHair = 0, chosenGlasses = 0, chosenMask = 0, chosenCosmetic = 0;

  // ---- layers and their sprite lists (set when the character is built) ----
  Layer outline;
  Layer body;
  Sprites bodySprites;
  std::array<Layer, 3> extrabody;  // further body parts tinted like the body
  Layer eye;
  Sprites eyeSprites;
  Layer pupil, pupiltwo;
  Sprites pupilSprites;
  Layer mouth;
  Sprites mouthSprites;
  Layer hairup, hairback;
  Sprites hairupSprites, hairbackSprites;
  Layer glasses;
  Sprites glassesSprites;
  Layer masks;
  Sprites masksSprites;
  Layer cosmeticss;
  Sprites cosmeticSprites;
  Layer hats, extrahats;
  Sprites hatSprites, extrahatsSprites;
  platform::Ref<PlayerController> player;

  // Applies a record: sprites from its choices, tints from its colours or,
  // when it carries none, from the carried colours. Saves the carried
  // selections before and after.
  void Refresh(const Cosmetics& cosmetics);
  // Applies a record as Refresh does, without saving anything.
  void Dress(const Cosmetics& cosmetics);
  // Re-tints every tinted layer from the carried colours (pupils included).
  void ColorChanged();
  // Randomises the carried choices and colours, then refreshes with them.
  void RandomCustomise();

  // Switches the pieces that differ per playable character (body sprites,
  // hands, and the legs layer that character animates).
  void UseCharacter(const std::string& characterName, const ContentSprites& sprites, platform::SpriteRenderer* legs);

  // Finds the PlayerController on its object; without one it removes itself.
  void OnEnable() override;

  // The body colour of the character worn, from its content.
  platform::Color ownBodyColour() const { return ownBodyColour_; }

 private:
  friend CosmeticsManager* AddCosmeticLayers(platform::GameObject&, const std::string&, const ContentSprites&, int);
  // Tints the body and its extra parts; kOwnBodyColour: the character's own.
  void TintBody(platform::Color c);

  platform::Color ownBodyColour_ = platform::Color::White();
  bool wearsOwnBody_ = false;
  // The list entry, or false (logged) when the index lies outside the list.
  bool Pick(const Sprites& list, int index, const char* layer, platform::Sprite& out) const;
  void Show(const Layer& layer, const Sprites& list, int index, const char* name);
};

// The record of the local player's carried choices, without colours.
Cosmetics CarriedCosmetics(platform::Context& ctx);

// Builds the cosmetic layers under `character` (one child renderer per layer
// of the content's layer order, drawn from `baseSortingOrder` up) with the
// sprite lists of the content for the playable character `characterName`, and
// adds the manager to `character`. Call it before the character wakes (inside
// its blueprint), after its PlayerController.
CosmeticsManager* AddCosmeticLayers(platform::GameObject& character, const std::string& characterName,
                                    const ContentSprites& sprites, int baseSortingOrder = 6);

}  // namespace Morvet
