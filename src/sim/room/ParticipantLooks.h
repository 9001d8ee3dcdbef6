#pragma once
// The look every client draws for a participant. People publish their whole
// look as player properties; a bot's look follows from what its room
// publishes about it (room, place in the bot arrays, name, hat), so every
// client, and a master client that takes over, draws the same bot.
#include <cstdint>
#include <string>
#include <vector>

#include "net/Value.h"
#include "persistence/Cosmetics.h"
#include "platform/core/Math.h"

namespace Morvet {

class DataCarrier;

// The "cosmetics" property: hat, body, eye, mouth, glasses, then pupil,
// hair, mask and back cosmetic.
std::vector<std::int32_t> PublishedCosmetics(const DataCarrier& carried);
// The body colour a look carries when the player picked none: the
// character wears its own (negative, so it still counts as carrying colours).
inline constexpr platform::Color kOwnBodyColour{-1, -1, -1, 1};
constexpr bool IsOwnBodyColour(platform::Color c) { return c.r < 0 || c.g < 0 || c.b < 0; }

// The "cosmeticsColor" property: body, eye and hat colour (r, g, b); the
// body is kOwnBodyColour until the player picks one.
std::vector<float> PublishedColours(const DataCarrier& carried);

// A person's look from its player properties. A peer that publishes only the
// first five items leaves pupil, hair, mask and cosmetic to `fallback`.
Cosmetics HumanLook(const net::Properties& props, const DataCarrier& fallback);

// A bot's look: the published hat, the rest drawn from a source seeded by
// the room's name, the bot's place and its name.
Cosmetics BotLook(const std::string& room, int index, const std::string& name, int hat);

}  // namespace Morvet
