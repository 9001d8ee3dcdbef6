#include "view/dressing/CosmeticsManager.h"

#include <cctype>

#include "content/ContentSprites.h"
#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"
#include "sim/character/PlayerController.h"
#include "sim/room/ParticipantLooks.h"

namespace Morvet {

using platform::Color;
using platform::Sprite;
using platform::SpriteRenderer;

namespace {

// Empties only the sprite; the renderer stays active and keeps its tint for the next sprite.
void Clear(const CosmeticsManager::Layer& layer) {
  if (SpriteRenderer* r = layer.Get()) r->sprite = {};
}
void Tint(const CosmeticsManager::Layer& layer, Color c) {
  if (SpriteRenderer* r = layer.Get()) r->color = c;
}

// "#rrggbb" as an opaque colour; white (the sprite as drawn) otherwise.
Color FromHex(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return Color::White();
  unsigned value = 0;
  for (std::size_t i = 1; i < 7; ++i) {
    const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    const int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
    if (digit < 0) return Color::White();
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return {static_cast<float>((value >> 16) & 0xff) / 255, static_cast<float>((value >> 8) & 0xff) / 255,
          static_cast<float>(value & 0xff) / 255, 1};
}

Color OwnBodyColour(const ContentSprites& sprites, const std::string& characterName) {
  return FromHex(sprites.CharacterPiece(characterName, "default_colours/body"));
}

}  // namespace

// On failure `out` is left untouched, so a caller must check the result before using it.
bool CosmeticsManager::Pick(const Sprites& list, int index, const char* layer, Sprite& out) const {
  if (index < 0 || index >= static_cast<int>(list.size())) {
    platform::log::Warn("CosmeticsManager: no ", layer, " sprite ", index, " (", list.size(),
                        " listed); the layer is left as it was");
    return false;
  }
  out = list[static_cast<std::size_t>(index)];
  return true;
}

// A bad index returns before the layer is touched, so the previous sprite stays visible instead of
// a blank one.
void CosmeticsManager::Show(const Layer& layer, const Sprites& list, int index, const char* name) {
  Sprite s;
  if (!Pick(list, index, name, s)) return;
  if (SpriteRenderer* r = layer.Get()) r->sprite = s;
}

void CosmeticsManager::Refresh(const Cosmetics& c) {
  DataCarrier& carried = DataCarrier::Of(context());
  carried.SaveData();
  Dress(c);
  carried.SaveData();
}

void CosmeticsManager::Dress(const Cosmetics& c) {
  const DataCarrier& carried = DataCarrier::Of(context());
  chosenHat = c.hat;
  chosenBody = c.bodys;
  chosenEye = c.eye;
  chosenPupil = c.pupil;
  chosenMouth = c.mouth;
  chosenHair = c.hair;
  chosenGlasses = c.glasses;
  chosenMask = c.mask;
  chosenCosmetic = c.cosmetic;

  Clear(outline);

  wearsOwnBody_ = false;
  if (chosenBody >= -1) {
    Show(body, bodySprites, chosenBody + 1, "body");
    TintBody(carried.bodyColorPicked ? carried.selectedColor : kOwnBodyColour);
  }

  if (chosenEye >= -1) {
    Show(eye, eyeSprites, chosenEye + 1, "eye");
    // Only eye 4 has its own pupils; every other eye shows the plain ones.
    chosenPupil = chosenEye == 4 ? 4 : -1;
    Tint(eye, carried.eyeColor);
  }

  if (chosenPupil >= -1) {
    Show(pupil, pupilSprites, chosenPupil + 1, "pupil");
    Show(pupiltwo, pupilSprites, chosenPupil + 1, "pupil");
  }

  if (chosenMouth >= -1) Show(mouth, mouthSprites, chosenMouth + 1, "mouth");

  if (chosenHair < 0) {
    Clear(hairback);
    Clear(hairup);
  } else {
    if (chosenHair == 5 || chosenHair == 8 || chosenHair == 9) Clear(hairback);
    else Show(hairback, hairbackSprites, chosenHair, "back hair");
    if (chosenHair != 10) Show(hairup, hairupSprites, chosenHair, "front hair");
  }

  if (chosenGlasses >= 0) Show(glasses, glassesSprites, chosenGlasses, "glasses");
  else Clear(glasses);

  if (chosenMask >= 0) Show(masks, masksSprites, chosenMask, "mask");
  else Clear(masks);

  Show(cosmeticss, cosmeticSprites, chosenCosmetic >= 0 ? chosenCosmetic + 1 : 0, "cosmetic");

  if (chosenHat < 0) {
    Clear(hats);
    Clear(extrahats);
  } else {
    Show(hats, hatSprites, chosenHat, "hat");
    const bool extra = (chosenHat >= 1 && chosenHat <= 5) || chosenHat == 10;
    if (extra) {
      Show(extrahats, extrahatsSprites, chosenHat, "extra hat");
      // These hats are drawn by the extra layer alone.
      if (chosenHat >= 3 && chosenHat <= 5) Clear(hats);
    } else {
      Clear(extrahats);
    }
    Tint(hats, carried.hatColor);
  }

  if (CarriesColours(c)) {
    TintBody({c.BodyR, c.BodyG, c.BodyB, 1});
    Tint(eye, {c.EyeR, c.EyeG, c.EyeB, 1});
    Tint(hats, {c.HatR, c.HatG, c.HatB, 1});
  }
}

void CosmeticsManager::ColorChanged() {
  const DataCarrier& carried = DataCarrier::Of(context());
  TintBody(carried.bodyColorPicked ? carried.selectedColor : kOwnBodyColour);
  Tint(eye, carried.eyeColor);
  Tint(pupil, carried.pupilColor);
  Tint(pupiltwo, carried.pupilColor);
  Tint(hats, carried.hatColor);
}

void CosmeticsManager::TintBody(Color c) {
  wearsOwnBody_ = IsOwnBodyColour(c);
  if (wearsOwnBody_) c = ownBodyColour_;
  for (const Layer& part : extrabody) Tint(part, c);
  Tint(body, c);
}

void CosmeticsManager::RandomCustomise() {
  DataCarrier& carried = DataCarrier::Of(context());
  platform::Random& random = context().presentationRandom();
  carried.chosenHat = random.RangeInclusive(-1, 5);
  carried.chosenBody = random.RangeInclusive(-1, 4);
  carried.chosenEye = random.RangeInclusive(-1, 5);
  carried.chosenPupil = -1;
  carried.chosenMouths = random.RangeInclusive(-1, 5);
  carried.chosenHairs = -1;
  carried.chosenGlasses = random.RangeInclusive(-1, 5);
  carried.chosenMasks = -1;
  auto randomColour = [&random] {
    const float r = random.Value();
    const float g = random.Value();
    const float b = random.Value();
    return Color{r, g, b, 1};
  };
  carried.selectedColor = randomColour();
  carried.bodyColorPicked = true;
  carried.eyeColor = randomColour();
  carried.hatColor = randomColour();
  carried.pupilColor = Color::Black();
  Refresh(CarriedCosmetics(context()));
}

void CosmeticsManager::UseCharacter(const std::string& characterName, const ContentSprites& sprites,
                                    platform::SpriteRenderer* legs) {
  bodySprites = sprites.CharacterList(characterName, "bodySprites");
  ownBodyColour_ = OwnBodyColour(sprites, characterName);
  extrabody[0] = legs;
  auto canvasPoint = [](platform::Vec2 px) { return platform::Vec3{(px.x - 64) / 100, (140 - px.y) / 100, 0}; };
  const char* names[] = {"hand_back", "hand_front"};
  const char* pieces[] = {"hands/back", "hands/front"};
  for (int i = 0; i < 2; ++i) {
    if (SpriteRenderer* r = extrabody[static_cast<std::size_t>(i) + 1].Get()) {
      r->sprite = sprites.Get(sprites.CharacterPiece(characterName, pieces[i]));
      if (auto point = sprites.RestingPoint(characterName, names[i]))
        r->transform().localPosition = canvasPoint(*point);
    }
  }
  // A body in its character's own colour takes the new character's.
  if (wearsOwnBody_) TintBody(kOwnBodyColour);
}

void CosmeticsManager::OnEnable() {
  player = GetComponent<PlayerController>();
  if (player) return;
  platform::log::Error("Cosmetics Manager should be attach to the same object the Player Controller is attached to.");
  // Removes this component alone; the character object itself stays.
  world().Destroy(this);
}

Cosmetics CarriedCosmetics(platform::Context& ctx) {
  const DataCarrier& d = DataCarrier::Of(ctx);
  // The arguments are matched by position and are all plain choices, so a swapped pair would
  // compile and dress the wrong layer.
  return Cosmetics(d.chosenHat, d.chosenBody, d.chosenEye, d.chosenPupil, d.chosenMouths, d.chosenHairs,
                   d.chosenGlasses, d.chosenMasks, d.chosenCosmetics);
}

CosmeticsManager* AddCosmeticLayers(platform::GameObject& character, const std::string& characterName,
                                    const ContentSprites& sprites, int baseSortingOrder) {
  platform::World& world = character.world();
  auto* m = character.AddComponent<CosmeticsManager>();
  m->bodySprites = sprites.CharacterList(characterName, "bodySprites");
  m->ownBodyColour_ = OwnBodyColour(sprites, characterName);
  m->eyeSprites = sprites.CosmeticList("eyeSprites");
  m->pupilSprites = sprites.CosmeticList("pupilSprites");
  m->mouthSprites = sprites.CosmeticList("mouthSprites");
  m->hairupSprites = sprites.CosmeticList("hairupSprites");
  m->hairbackSprites = sprites.CosmeticList("hairbackSprites");
  m->glassesSprites = sprites.CosmeticList("glassesSprites");
  m->masksSprites = sprites.CosmeticList("masksSprites");
  m->cosmeticSprites = sprites.CosmeticList("cosmeticSprites");
  m->hatSprites = sprites.CosmeticList("hatSprites");
  m->extrahatsSprites = sprites.CosmeticList("extrahatsSprites");

  // Every layer shares the character canvas (128 x 144 px, feet at 64, 140);
  // pupils and hands are small sprites centred on their canvas points.
  auto canvasPoint = [](platform::Vec2 px) { return platform::Vec3{(px.x - 64) / 100, (140 - px.y) / 100, 0}; };
  platform::GameObject* root = world.CreateObject("Cosmetics", &character.transform());
  const std::vector<std::string> order = sprites.DrawingLayerOrder();
  int sorting = baseSortingOrder;
  auto layer = [&](const std::string& name) {
    platform::GameObject* o = world.CreateObject(name, &root->transform());
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sortingOrder = sorting;
    return r;
  };
  for (const std::string& name : order) {
    if (name == "weapon") {  // the held weapon's place in the stack
      ++sorting;
      continue;
    }
    SpriteRenderer* r = layer(name);
    if (name == "cosmetic") m->cosmeticss = r;
    else if (name == "hairback") m->hairback = r;
    else if (name == "hairup") m->hairup = r;
    else if (name == "body") m->body = r;
    else if (name == "eye") m->eye = r;
    else if (name == "mouth") m->mouth = r;
    else if (name == "mask") m->masks = r;
    else if (name == "glasses") m->glasses = r;
    else if (name == "hat") m->hats = r;
    else if (name == "extrahat") m->extrahats = r;
    else if (name == "pupil" || name == "pupiltwo") {
      const std::size_t i = name == "pupil" ? 0 : 1;
      if (i < sprites.pupilAnchors().size()) r->transform().localPosition = canvasPoint(sprites.pupilAnchors()[i]);
      (i == 0 ? m->pupil : m->pupiltwo) = r;
    } else if (name == "legs" || name == "hand_back" || name == "hand_front") {
      const std::size_t i = name == "legs" ? 0 : name == "hand_back" ? 1 : 2;
      const std::string piece = name == "legs" ? "legs" : name == "hand_back" ? "hands/back" : "hands/front";
      r->sprite = sprites.Get(sprites.CharacterPiece(characterName, piece));
      if (auto point = sprites.RestingPoint(characterName, name)) r->transform().localPosition = canvasPoint(*point);
      m->extrabody[i] = r;
    }
    ++sorting;
  }
  // The outline layer sits behind everything.
  SpriteRenderer* outline = layer("outline");
  outline->sortingOrder = baseSortingOrder - 1;
  m->outline = outline;
  return m;
}

}  // namespace Morvet
