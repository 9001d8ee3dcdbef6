// libFuzzer target: the game's own readers of network data. Two complete game
// clients play the match scene in a room on an in-memory server; a third
// member, driven by the input, writes room and player properties under the
// match's keys, calls the match's remote calls on the characters with
// arbitrary arguments, creates a character of its own with arbitrary creation
// data and streams arbitrary records for it. The input is a sequence of
// operations: [op byte][key/method byte][length byte][payload bytes].
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "net/StreamFrame.h"
#include "network/Network.h"
#include "platform/core/Log.h"
#include "platform/settings/Settings.h"
#include "scenes/DressedClient.h"
#include "support/NetHarness.h"
#include "support/RawPeer.h"

namespace {

// Operation 0 picks from this table by the key byte modulo its size: with 16 entries, byte 35
// gives index 3, "customAllowBots". Adding or reordering entries changes what saved inputs mean,
// here and in the two tables below.
const char* const kRoomKeys[] = {"started",
                                 "map",
                                 "isInMatchmaking",
                                 "customAllowBots",
                                 "botNames",
                                 "botScores",
                                 "botCharacters",
                                 "botHats",
                                 "botWeapons",
                                 "gameStartsIn",
                                 "gameStartTime",
                                 "rankings",
                                 "draw",
                                 "NextWeaponSpawn0",
                                 "NextWeaponSpawn1",
                                 "NextPowerUpSpawn0"};
const char* const kPlayerKeys[] = {"score",     "kills",        "deaths",    "otherScore",
                                   "character", "chosenWeapon", "cosmetics", "cosmeticsColor"};
const char* const kMethods[] = {"Shoot",           "MeleeAttack", "ThrowGrenade",   "Hurt",  "UpdateOthers",
                                "TriggerDeadZone", "GrabWeapon",  "ReceivePowerUp", "Emote", "CollisionSound",
                                "Explode",         "Picked",      "TriggerPortal",  "Jumped"};

// Bytes taken off the front of the payload.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
  bool empty() const { return pos_ >= b_.size(); }
  // Gives 0 once the bytes run out instead of failing, so a short payload still decodes to
  // something.
  std::uint8_t U8() { return empty() ? 0 : b_[pos_++]; }
  // Copies bytes in memory order, so T must be trivially copyable. When fewer than sizeof(T) bytes
  // remain, the rest of v keeps its zeros: a double read with 3 bytes left takes those 3 and has 5
  // zero bytes. The position moves by what was copied, not by sizeof(T).
  template <class T>
  T Raw() {
    T v{};
    const std::size_t n = std::min(sizeof(T), b_.size() - std::min(pos_, b_.size()));
    if (n) std::memcpy(&v, b_.data() + pos_, n);
    pos_ += n;
    return v;
  }
  std::string Str() {
    const std::size_t n = std::min<std::size_t>(U8() % 24, b_.size() - std::min(pos_, b_.size()));
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
};

// A value of any wire type, from the payload (floats may be NaN or huge).
net::Value ValueFrom(Bytes& b) {
  // The count is read for every type, not just the lists, so the type is always the second byte.
  // Bytes 14 and 21 give count 2 and type 8, a list of two 32-bit integers. An empty payload reads
  // as 0 and 0, the empty value.
  const int count = b.U8() % 12;
  switch (b.U8() % 13) {
    case 0: return std::monostate{};
    case 1: return (b.U8() & 1) != 0;
    case 2: return b.Raw<std::int32_t>();
    case 3: return b.Raw<float>();
    case 4: return b.Raw<double>();
    case 5: return b.Str();
    // Elements of a braced list are evaluated left to right, which fixes the bytes each component
    // gets. Arguments of a plain function call have no such order, and one input could then decode
    // in different ways.
    case 6: return net::Vec2{b.Raw<float>(), b.Raw<float>()};
    case 7: return net::Vec3{b.Raw<float>(), b.Raw<float>(), b.Raw<float>()};
    case 8: {
      std::vector<std::int32_t> v;
      for (int i = 0; i < count; ++i) v.push_back(b.Raw<std::int32_t>());
      return v;
    }
    case 9: {
      std::vector<float> v;
      for (int i = 0; i < count; ++i) v.push_back(b.Raw<float>());
      return v;
    }
    case 10: {
      std::vector<std::string> v;
      for (int i = 0; i < count; ++i) v.push_back(b.Str());
      return v;
    }
    case 11: {
      std::vector<net::Vec2> v;
      for (int i = 0; i < count; ++i) v.push_back({b.Raw<float>(), b.Raw<float>()});
      return v;
    }
    default: {
      std::vector<net::Vec3> v;
      for (int i = 0; i < count; ++i) v.push_back({b.Raw<float>(), b.Raw<float>(), b.Raw<float>()});
      return v;
    }
  }
}

net::Values ValuesFrom(Bytes& b) {
  net::Values v;
  // At most 5 values. When the payload runs out early the remaining ones are empty values: a lone
  // byte 9 gives three of them.
  const int n = b.U8() % 6;
  for (int i = 0; i < n; ++i) v.push_back(ValueFrom(b));
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    platform::log::SetMinLevel(platform::LogLevel::Error);
    platform::log::SetSink([](platform::LogLevel, std::string_view) {});
    return true;
  }();
  (void)once;

  test::HarnessOptions options;
  options.frameSeconds = 1.0 / 30;
  test::NetHarness h(options);
  std::vector<test::NetHarness::Peer*> players;
  for (const char* name : {"ann", "bob"}) {
    auto& p = h.AddConnected(name);
    test::PrepareGameScene(*p.context, 20, test::RegisterDressedScene);
    p.context->Get<platform::Settings>().Set("match.preparationTime", "1");
    if (players.empty()) {
      p.client->CreateRoom("room", test::QuickMatchRoom(3));
    } else {
      p.client->JoinRoom("room");
    }
    h.RunUntil([&] { return p.client->InRoom(); });
    p.client->SetLocalPlayerProperties(test::JoiningSelections());
    players.push_back(&p);
  }
  test::RawPeer raw(h);
  raw.Pump();
  raw.Hello("fuzz");
  raw.JoinRoom("room");
  const net::JoinedRoom* joined = raw.Last<net::JoinedRoom>();
  if (!joined) return 0;
  const std::int32_t me = joined->you;
  raw.Send(net::SetPlayerProps{.number = me, .props = test::JoiningSelections()});
  players.front()->context->Get<platform::Network>().LoadLevel("Game");
  auto characters = [&] {
    std::vector<std::uint32_t> ids;
    for (const auto& m : raw.inbox)
      if (auto* c = std::get_if<net::ObjectCreated>(&m)) ids.push_back(c->object.id);
    return ids;
  };
  for (int i = 0; i < 200 && characters().size() < 2; ++i) raw.Pump(1);
  std::vector<std::uint32_t> targets = characters();
  const std::uint32_t mine = net::ObjectIdFor(me, 1);
  targets.push_back(mine);

  std::size_t pos = 0;
  while (pos + 3 <= size) {
    const std::uint8_t op = data[pos], pick = data[pos + 1];
    const std::size_t len = std::min<std::size_t>(data[pos + 2], size - pos - 3);
    Bytes b({data + pos + 3, len});
    pos += 3 + len;
    switch (op % 6) {
      case 0: raw.Send(net::SetRoomProps{.props = {{kRoomKeys[pick % std::size(kRoomKeys)], ValueFrom(b)}}}); break;
      case 1:
        raw.Send(net::SetPlayerProps{.number = (pick & 0x80) ? players[pick & 1]->client->LocalNumber() : me,
                                     .props = {{kPlayerKeys[pick % std::size(kPlayerKeys)], ValueFrom(b)}}});
        break;
      case 2:
        raw.Send(net::CallOut{.objectId = targets[pick % targets.size()],
                              .method = kMethods[(pick >> 2) % std::size(kMethods)],
                              .target = static_cast<net::Target>(b.U8() % 5),
                              .args = ValuesFrom(b)});
        break;
      case 3:
        raw.Send(net::CreateObject{.blueprint = "Player",
                                   .position = {b.Raw<float>(), b.Raw<float>(), 0},
                                   .group = 0,
                                   .data = ValuesFrom(b),
                                   .id = mine});
        break;
      case 4: {
        net::Bytes frame{net::kStreamUp};
        net::PutVarint(frame, (pick & 1) ? targets[pick % targets.size()] : mine);
        net::PutVarint(frame, static_cast<std::uint32_t>(len));
        frame.insert(frame.end(), data + pos - len, data + pos);
        raw.SendBytes(frame, net::Channel::Unreliable);
        break;
      }
      default: break;
    }
    raw.Pump(1 + pick % 8);
  }
  raw.Pump(30);
  return 0;
}
