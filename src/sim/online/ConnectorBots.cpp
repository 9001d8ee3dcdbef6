// The connector's bots: the master client of a waiting public room announces
// them one by one as room properties, at random intervals, until the start
// check sees the room complete.
#include <algorithm>
#include <cctype>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "sim/data/CharacterData.h"
#include "sim/online/Connector.h"
#include "sim/room/RoomKeys.h"

namespace Morvet {

// Position i in each of the five arrays belongs to the same bot, which is how BotsFromRoom puts
// them together again. An empty list still yields all five keys, with empty arrays, so publishing
// it overwrites whatever bots stood there before.
net::Properties BotArrays(const std::vector<Connector::Bot>& bots) {
  std::vector<std::string> names;
  std::vector<net::Vec3> scores;
  std::vector<std::int32_t> characters, hats, weapons;
  for (const Connector::Bot& b : bots) {
    names.push_back(b.name);
    scores.push_back({b.scores.x, b.scores.y, b.scores.z});
    characters.push_back(b.characterUsing);
    hats.push_back(b.hat);
    weapons.push_back(b.weapon);
  }
  return {{RoomKeys::botNames, names},
          {RoomKeys::botScores, scores},
          {RoomKeys::botCharacters, characters},
          {RoomKeys::botHats, hats},
          {RoomKeys::botWeapons, weapons}};
}

std::vector<Connector::Bot> BotsFromRoom(const net::Properties& room) {
  std::vector<Connector::Bot> bots;
  if (!net::Has(room, RoomKeys::botNames)) return bots;
  const auto names = ReadStrings(room, RoomKeys::botNames);
  const auto scores = ReadVec3s(room, RoomKeys::botScores);
  const auto characters = ReadInts(room, RoomKeys::botCharacters);
  const auto hats = ReadInts(room, RoomKeys::botHats);
  const auto weapons = ReadInts(room, RoomKeys::botWeapons);
  if (scores.size() != names.size() || characters.size() != names.size() || hats.size() != names.size() ||
      weapons.size() != names.size())
    platform::log::Warn("Connector: the room's bot arrays differ in length (", names.size(), " names)");
  // The names decide how many bots there are: surplus entries in a longer array are ignored, and a
  // bot beyond the end of the hats array keeps hat -1.
  for (std::size_t i = 0; i < names.size(); ++i) {
    Connector::Bot b;
    b.name = names[i];
    if (i < scores.size()) b.scores = {scores[i].x, scores[i].y, scores[i].z};
    if (i < characters.size()) b.characterUsing = characters[i];
    if (i < hats.size()) b.hat = hats[i];
    if (i < weapons.size()) b.weapon = weapons[i];
    bots.push_back(std::move(b));
  }
  return bots;
}

namespace {

// Whether someone in `used` shows `stem`, bare or followed by a number.
bool StemInUse(const std::string& stem, const std::set<std::string>& used) {
  for (auto it = used.lower_bound(stem); it != used.end() && it->starts_with(stem); ++it)
    if (std::all_of(it->begin() + static_cast<std::ptrdiff_t>(stem.size()), it->end(),
                    [](unsigned char ch) { return std::isdigit(ch) != 0; }))
      return true;
  return false;
}

}  // namespace

std::string UniqueBotName(const std::vector<std::string>& stems, int drawn, bool numbered, int number,
                          const std::set<std::string>& used) {
  const int count = static_cast<int>(stems.size());
  auto stemAt = [&](int k) -> const std::string& { return stems[static_cast<std::size_t>((drawn + k) % count)]; };
  // A stem nobody shows yet, so no two names of the room share one.
  for (int k = 0; k < count; ++k)
    if (!StemInUse(stemAt(k), used)) {
      if (!numbered) return stemAt(k);
      for (int n = number;; ++n)
        if (std::string name = stemAt(k) + std::to_string(n); !used.count(name)) return name;
    }
  // Every stem is shown already: the running number, raised past names in use.
  for (int n = number;; ++n)
    for (int k = 0; k < count; ++k)
      if (std::string name = stemAt(k) + std::to_string(n); !used.count(name)) return name;
}

// Local and published bots are both read, because the room may hold bots that this client did not
// create. The set merges the names found in both.
std::set<std::string> NamesInRoom(const net::Client& client, const std::vector<Connector::Bot>& bots) {
  std::set<std::string> used;
  for (const net::Player* p : client.Players()) used.insert(p->nickname);
  for (const Connector::Bot& b : bots) used.insert(b.name);
  for (const Connector::Bot& b : BotsFromRoom(client.RoomProperties())) used.insert(b.name);
  return used;
}

std::vector<Connector::Bot> Connector::GetBotList() const {
  net::Client* c = client();
  return c && c->InRoom() ? BotsFromRoom(c->RoomProperties()) : std::vector<Bot>{};
}

// The numbering starts at a random value, and even the first bot waits for a random gap instead of
// appearing at once.
void Connector::StartCreatingBots() {
  bnp = context().random().RangeInclusive(0, 9998);
  ScheduleBotChain(context().random().Range(minBotCreationTime, maxBotCreationTime));
}

void Connector::ScheduleBotChain(float delay) {
  Invoke(kCreateABot, delay, [this] { CreateABot(); });
}

// Each run adds one bot, publishes the result and, in a public room, schedules the next run.
// StartCustomGame calls it in a loop instead.
void Connector::CreateABot() {
  net::Client* c = client();
  if (!c || !c->InRoom()) return;  // the chain ends after leaving the room
  if (botPrefixes.empty()) {
    platform::log::Error("Connector: no bot name stems (botPrefixes) are set; no bot is added");
    return;
  }
  platform::Random& random = context().random();
  std::vector<Bot> bots = curBots;
  Bot bot;
  // One draw serves twice. Values 81 to 99, 19 of the 100, give a numbered name, and the same
  // value then advances bnp. With bnp at 500 and a draw of 85, the name is the stem plus 500 if
  // that is free, and bnp becomes 585.
  const int a = random.RangeInclusive(0, 99);
  const int stem = random.RangeInclusive(0, static_cast<int>(botPrefixes.size()) - 1);
  bot.name = UniqueBotName(botPrefixes, stem, a >= 81, bnp, NamesInRoom(*c, bots));
  bot.characterUsing = random.RangeInclusive(0, CharacterCount() - 1);
  // The lower bound -1 stands for no hat. With 11 hats the draw runs from -1 to 10; with none it
  // can only give -1.
  bot.hat = random.RangeInclusive(-1, HatCount() - 1);
  bot.weapon = random.RangeInclusive(0, 6);
  bots.push_back(bot);
  curBots = std::move(bots);
  bnp += a;
  // The whole list goes out each time, not just the new bot, so the five arrays keep equal
  // lengths.
  c->SetRoomProperties(BotArrays(curBots));
  if (!inCustom) ScheduleBotChain(random.Range(minBotCreationTime, maxBotCreationTime));
}

int Connector::CharacterCount() const {
  if (characterSelector) return characterSelector->CharacterCount();
  return static_cast<int>(PlayableCharacters(context()).size());
}

int Connector::HatCount() const { return characterSelector ? characterSelector->HatCount() : fallbackHatCount; }

int Connector::ChosenWeapon() const { return characterSelector ? characterSelector->ChosenWeapon() : 0; }

}  // namespace Morvet
