/*
 * Connects named, bounded settings to the fields of ServerConfig through one table of member
 * pointers. Declaring walks the table and reads each default out of a fresh ServerConfig; applying
 * walks the same table and writes each looked-up value into the caller's config. Both walks choose
 * float or int handling from the type of the member pointer, so a setting for a field of a type
 * already handled needs just one new row. `region` has no row and keeps whatever the caller put
 * there.
 */
#include "net/ServerSettings.h"

#include <variant>
#include <vector>

namespace net {
namespace {

using Field = std::variant<std::size_t ServerLimits::*, int ServerLimits::*, double ServerLimits::*,
                           double ServerConfig::*>;
// One row of the table. The bounds are doubles so that the same pair of fields serves whole-number
// and fractional settings alike.
struct Entry {
  const char* name;
  // The alternative held tells which struct the member belongs to and whether its value is handled
  // as a float, an int or a size_t.
  Field field;
  double min, max;
  const char* help;
};

// Sizes pass through int on their way in and out, so no upper bound of a size may exceed
// 2,147,483,647: 2047 MiB is 2,146,435,072 and fits, 2048 MiB would be one too many.
constexpr double kMiB = 1024.0 * 1024.0;

// Built on the first call and kept from then on, so declaring and applying see the same rows.
const std::vector<Entry>& Table() {
  using L = ServerLimits;
  using C = ServerConfig;
  static const std::vector<Entry> table = {
      {"server.maxRoomBytes", &L::maxRoomBytes, 4096, 16 * kMiB,
       "bytes a room holds (properties, participants, objects, buffered calls): what a join carries"},
      {"server.maxServerBytes", &L::maxServerBytes, 64 * 1024, 2047 * kMiB, "bytes all rooms hold together"},
      {"server.maxRooms", &L::maxRooms, 1, 1e6, "rooms held at once"},
      {"server.maxPlayersPerRoom", &L::maxPlayersPerRoom, 1, 4095, "participants of one room"},
      {"server.maxObjectsPerRoom", &L::maxObjectsPerRoom, 1, 1e6, "network objects of one room"},
      {"server.maxBufferedPerRoom", &L::maxBufferedPerRoom, 0, 1e6, "buffered remote calls of one room"},
      {"server.maxEmptyRoomsPerPeer", &L::maxEmptyRoomsPerPeer, 0, 1e6,
       "empty rooms waiting out their lifetime that one connection may keep alive"},
      {"server.maxEmptyRoomsPerAddress", &L::maxEmptyRoomsPerAddress, 0, 1e6,
       "the same for all connections of one address"},
      {"server.maxReliablePacket", &L::maxReliablePacket, 1024, 16 * kMiB, "bytes of one operation message"},
      {"server.maxStreamPacket", &L::maxStreamPacket, 64, 65536, "bytes of one upstream stream frame"},
      {"server.maxRecordBytes", &L::maxRecordBytes, 8, 65536, "bytes of one stream record"},
      {"server.maxRecordsPerPacket", &L::maxRecordsPerPacket, 1, 4096, "stream records of one frame"},
      {"server.maxName", &L::maxName, 8, 4096, "characters of a nickname, room, blueprint, method, scene or channel"},
      {"server.maxKey", &L::maxKey, 8, 4096, "characters of a property key"},
      {"server.maxString", &L::maxString, 16, 1e6, "characters of a string value"},
      {"server.maxArray", &L::maxArray, 1, 1e6, "elements of an array value"},
      {"server.maxPropsPerWrite", &L::maxPropsPerWrite, 1, 1e5, "properties of one write"},
      {"server.maxPropsPerSet", &L::maxPropsPerSet, 1, 1e5, "properties held by one room or participant"},
      {"server.maxListedKeys", &L::maxListedKeys, 0, 1024, "room keys shown in the room list"},
      {"server.maxArgs", &L::maxArgs, 1, 4096, "remote-call arguments and creation data values"},
      {"server.messagesPerSecond", &L::messagesPerSecond, 1, 1e6, "operation messages per connection and second"},
      {"server.messageBurst", &L::messageBurst, 1, 1e7, "operation messages one connection may send at once"},
      {"server.streamsPerSecond", &L::streamsPerSecond, 1, 1e6, "stream frames per connection and second"},
      {"server.streamBurst", &L::streamBurst, 1, 1e7, "stream frames one connection may send at once"},
      {"server.joinsPerSecond", &L::joinsPerSecond, 0.01, 1e6, "room creations and joins per connection and second"},
      {"server.joinBurst", &L::joinBurst, 1, 1e7, "room creations and joins one connection may make at once"},
      {"server.maxViolations", &L::maxViolations, 1, 1e6, "bad-input score at which a connection is cut off"},
      {"server.violationDecay", &L::violationDecay, 0, 1e6, "bad-input score forgiven per second"},
      {"server.masterChangeGrace", &L::masterChangeGrace, 0, 600,
       "seconds after a master change in which refused rights are not counted as bad input"},
      {"server.maxChatMessage", &L::maxChatMessage, 1, 1e6, "characters of one chat message"},
      {"server.maxChannelsPerPeer", &L::maxChannelsPerPeer, 1, 1e5, "chat channels of one connection"},
      {"server.chatHistory", &L::chatHistory, 0, 1e5, "chat messages kept per channel"},
      {"server.chatHistoryBytes", &L::chatHistoryBytes, 0, 64 * kMiB, "bytes of chat history kept per channel"},
      {"server.emptyRoomTtl", &C::defaultEmptyRoomTtl, 0, 300,
       "seconds an empty room lives when its creator asks for the default"},
      {"server.maxEmptyRoomTtl", &C::maxEmptyRoomTtl, 0, 3600, "longest life of an empty room a creator may ask for"},
      {"server.roomListInterval", &C::roomListInterval, 0, 60, "seconds between room-list updates to the lobby"},
      {"server.streamFlushInterval", &C::streamFlushInterval, 0, 0.05,
       "seconds relayed stream records may wait to share a packet (0: every step)"},
  };
  return table;
}

}  // namespace

void DeclareServerSettings() {
  // Default-constructed, so the member initialisers in ServerConfig.h are the one source of
  // defaults and the table need not repeat them.
  const ServerConfig defaults;
  std::vector<platform::SettingDef> defs;
  for (const Entry& e : Table()) {
    // The lambda names its return type because `std::visit` demands the same one for every
    // alternative, while the branches yield float or int.
    const platform::SettingValue value = std::visit(
        [&](auto field) -> platform::SettingValue {
          // `if constexpr` discards the branches that don't fit; without it, applying a
          // ServerLimits pointer to a ServerConfig would not compile. `field` is taken by value,
          // so its type carries no const and the comparison can match. Doubles are narrowed: 0.2
          // is declared as the nearest float, about 0.200000003.
          if constexpr (std::is_same_v<decltype(field), double ServerConfig::*>)
            return static_cast<float>(defaults.*field);
          else if constexpr (std::is_same_v<decltype(field), double ServerLimits::*>)
            return static_cast<float>(defaults.limits.*field);
          else
            return static_cast<int>(defaults.limits.*field);
        },
        e.field);
    defs.push_back({e.name, value, e.min, e.max, e.help});
  }
  platform::SettingsRegistry::Declare("server", defs);
}

// Overwrites each field the table names, including one the caller set earlier, so values fixed in
// code must be assigned after this call.
void ApplyServerSettings(const platform::Settings& s, ServerConfig& config) {
  for (const Entry& e : Table()) {
    std::visit(
        [&](auto field) {
          using F = decltype(field);
          // The last branch takes the size_t fields. The minimums of their rows must stay at 0 or
          // above, because a negative int would turn into a huge size_t here.
          if constexpr (std::is_same_v<F, double ServerConfig::*>) config.*field = s.Float(e.name);
          else if constexpr (std::is_same_v<F, double ServerLimits::*>) config.limits.*field = s.Float(e.name);
          else if constexpr (std::is_same_v<F, int ServerLimits::*>) config.limits.*field = s.Int(e.name);
          else config.limits.*field = static_cast<std::size_t>(s.Int(e.name));
        },
        e.field);
  }
}

}  // namespace net
