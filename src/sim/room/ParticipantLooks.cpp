#include "sim/room/ParticipantLooks.h"

#include "persistence/DataCarrier.h"
#include "platform/core/Random.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {
namespace {

// FNV-1a: the same seed on every client and build.
std::uint64_t Fnv1a(const std::string& text, std::uint64_t h = 0xcbf29ce484222325ull) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace

std::vector<std::int32_t> PublishedCosmetics(const DataCarrier& d) {
  return {d.chosenHat,   d.chosenBody,  d.chosenEye,   d.chosenMouths,   d.chosenGlasses,
          d.chosenPupil, d.chosenHairs, d.chosenMasks, d.chosenCosmetics};
}

std::vector<float> PublishedColours(const DataCarrier& d) {
  const platform::Color body = d.bodyColorPicked ? d.selectedColor : kOwnBodyColour;
  return {body.r, body.g, body.b, d.eyeColor.r, d.eyeColor.g, d.eyeColor.b, d.hatColor.r, d.hatColor.g, d.hatColor.b};
}

Cosmetics HumanLook(const net::Properties& props, const DataCarrier& fallback) {
  std::vector<int> items = ReadInts(props, PlayerKeys::cosmetics);
  std::vector<float> colours = ReadFloats(props, PlayerKeys::cosmeticsColor);
  if (items.size() < 9) {
    items.resize(5, -1);
    items.insert(items.end(),
                 {fallback.chosenPupil, fallback.chosenHairs, fallback.chosenMasks, fallback.chosenCosmetics});
  }
  colours.resize(9, 0.0f);
  return Cosmetics(items[0], items[1], items[2], items[5], items[3], items[6], items[4], items[7], items[8], colours[0],
                   colours[1], colours[2], colours[3], colours[4], colours[5], colours[6], colours[7], colours[8]);
}

Cosmetics BotLook(const std::string& room, int index, const std::string& name, int hat) {
  platform::Random rnd(Fnv1a(name, Fnv1a(room + '\n' + std::to_string(index) + '\n')));
  const int body = rnd.RangeInclusive(-1, 4);
  const int eye = rnd.RangeInclusive(-1, 5);
  const int mouth = rnd.RangeInclusive(-1, 5);
  const int glasses = rnd.RangeInclusive(-1, 5);
  float colours[9];
  // A body colour of exactly black would read as "no colours".
  for (float& f : colours) f = rnd.Range(0.05f, 1.0f);
  return Cosmetics(hat, body, eye, -1, mouth, -1, glasses, -1, -1, colours[0], colours[1], colours[2], colours[3],
                   colours[4], colours[5], colours[6], colours[7], colours[8]);
}

}  // namespace Morvet
