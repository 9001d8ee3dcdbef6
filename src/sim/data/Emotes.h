#pragma once
// The emotes a character can show. The Emote call carries an index into this
// list; the bubble shows the picture of the same name.
#include <array>

namespace Morvet {

inline constexpr std::array<const char*, 5> kEmoteNames{"laugh", "angry", "love", "cry", "cool"};

}  // namespace Morvet
