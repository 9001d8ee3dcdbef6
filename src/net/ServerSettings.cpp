#include "net/ServerSettings.h"

#include "platform/settings/SettingsTable.h"

namespace net {
namespace {

// Sizes pass through int on their way in and out, so no upper bound of a size may exceed
// 2,147,483,647: 2047 MiB is 2,146,435,072 and fits, 2048 MiB would be one too many.
constexpr double kMiB = 1024.0 * 1024.0;

using LimitRow = platform::SettingsTable<ServerLimits>::Row;
using ConfigRow = platform::SettingsTable<ServerConfig>::Row;
using WindowRow = platform::SettingsTable<CoalescingBounds>::Row;
using L = ServerLimits;
using C = ServerConfig;
using W = CoalescingBounds;

// One "server" group in three tables: the limits, the stream window, then the rest of the config.
const platform::SettingsTable<ServerLimits>& LimitSettings() {
  static const platform::SettingsTable<ServerLimits> table{
      "server",
      {
          LimitRow{"server.maxRoomBytes", &L::maxRoomBytes, 4096, 16 * kMiB,
                   "bytes a room holds (properties, participants, objects, buffered calls): what a join carries"},
          LimitRow{"server.maxServerBytes", &L::maxServerBytes, 64 * 1024, 2047 * kMiB,
                   "bytes all rooms hold together"},
          LimitRow{"server.maxRooms", &L::maxRooms, 1, 1e6, "rooms held at once"},
          LimitRow{"server.maxPlayersPerRoom", &L::maxPlayersPerRoom, 1, 4095, "participants of one room"},
          LimitRow{"server.maxObjectsPerRoom", &L::maxObjectsPerRoom, 1, 1e6, "network objects of one room"},
          LimitRow{"server.maxBufferedPerRoom", &L::maxBufferedPerRoom, 0, 1e6, "buffered remote calls of one room"},
          LimitRow{"server.maxEmptyRoomsPerPeer", &L::maxEmptyRoomsPerPeer, 0, 1e6,
                   "empty rooms waiting out their lifetime that one connection may keep alive"},
          LimitRow{"server.maxEmptyRoomsPerAddress", &L::maxEmptyRoomsPerAddress, 0, 1e6,
                   "the same for all connections of one address"},
          LimitRow{"server.maxRoomsPerAddress", &L::maxRoomsPerAddress, 0, 1e6,
                   "rooms created from one address alive at once (0: no bound)"},
          LimitRow{"server.roomsPerAddressPerSecond", &L::roomsPerAddressPerSecond, 0.01, 1e6,
                   "room creations per address and second"},
          LimitRow{"server.roomBurstPerAddress", &L::roomBurstPerAddress, 1, 1e7,
                   "room creations one address may make at once"},
          LimitRow{"server.roomsPerSecond", &L::roomsPerSecond, 0.01, 1e6,
                   "room creations per second over the server by addresses that keep a room already"},
          LimitRow{"server.roomBurst", &L::roomBurst, 1, 1e7, "the same at once"},
          LimitRow{"server.seatKeepSeconds", &L::seatKeepSeconds, 0, 3600,
                   "seconds a player whose connection was lost keeps its place in its room (0: none)"},
          LimitRow{"server.handshakeTimeout", &L::handshakeTimeout, 0, 3600,
                   "seconds a connection may take to say hello before it is closed (0: no deadline)"},
          LimitRow{"server.maxReliablePacket", &L::maxReliablePacket, 1024, 16 * kMiB,
                   "bytes of one operation message"},
          LimitRow{"server.maxStreamPacket", &L::maxStreamPacket, 64, 65536, "bytes of one upstream stream frame"},
          LimitRow{"server.maxRecordBytes", &L::maxRecordBytes, 8, 65536, "bytes of one stream record"},
          LimitRow{"server.maxRecordsPerPacket", &L::maxRecordsPerPacket, 1, 4096, "stream records of one frame"},
          LimitRow{"server.maxName", &L::maxName, 8, 4096,
                   "characters of a nickname, room, blueprint, method, scene or channel"},
          LimitRow{"server.maxKey", &L::maxKey, 8, 4096, "characters of a property key"},
          LimitRow{"server.maxString", &L::maxString, 16, 1e6, "characters of a string value"},
          LimitRow{"server.maxArray", &L::maxArray, 1, 1e6, "elements of an array value"},
          LimitRow{"server.maxPropsPerWrite", &L::maxPropsPerWrite, 1, 1e5, "properties of one write"},
          LimitRow{"server.maxPropsPerSet", &L::maxPropsPerSet, 1, 1e5, "properties held by one room or participant"},
          LimitRow{"server.maxListedKeys", &L::maxListedKeys, 0, 1024, "room keys shown in the room list"},
          LimitRow{"server.maxArgs", &L::maxArgs, 1, 4096, "remote-call arguments and creation data values"},
          LimitRow{"server.messagesPerSecond", &L::messagesPerSecond, 1, 1e6,
                   "operation messages per connection and second"},
          LimitRow{"server.messageBurst", &L::messageBurst, 1, 1e7,
                   "operation messages one connection may send at once"},
          LimitRow{"server.streamsPerSecond", &L::streamsPerSecond, 1, 1e6, "stream frames per connection and second"},
          LimitRow{"server.streamBurst", &L::streamBurst, 1, 1e7, "stream frames one connection may send at once"},
          LimitRow{"server.joinsPerSecond", &L::joinsPerSecond, 0.01, 1e6,
                   "room creations and joins per connection and second"},
          LimitRow{"server.joinBurst", &L::joinBurst, 1, 1e7,
                   "room creations and joins one connection may make at once"},
          LimitRow{"server.maxViolations", &L::maxViolations, 1, 1e6,
                   "bad-input score at which a connection is cut off"},
          LimitRow{"server.violationDecay", &L::violationDecay, 0, 1e6, "bad-input score forgiven per second"},
          LimitRow{"server.masterChangeGrace", &L::masterChangeGrace, 0, 600,
                   "seconds after a master change in which refused rights are not counted as bad input"},
          LimitRow{"server.maxChatMessage", &L::maxChatMessage, 1, 1e6, "characters of one chat message"},
          LimitRow{"server.maxChannelsPerPeer", &L::maxChannelsPerPeer, 1, 1e5, "chat channels of one connection"},
          LimitRow{"server.chatHistory", &L::chatHistory, 0, 1e5, "chat messages kept per channel"},
          LimitRow{"server.chatHistoryBytes", &L::chatHistoryBytes, 0, 64 * kMiB,
                   "bytes of chat history kept per channel"},
          LimitRow{"server.chatQueueBytes", &L::chatQueueBytes, 1024, 256 * kMiB,
                   "chat bytes a subscriber may leave unread before it is cut off"},
          LimitRow{"server.chatMemoryBytes", &L::chatMemoryBytes, 64 * 1024, 2047 * kMiB,
                   "chat histories and unread chat of all subscribers together"},
      }};
  return table;
}

const platform::SettingsTable<ServerConfig>& ConfigSettings() {
  static const platform::SettingsTable<ServerConfig> table{
      "server",
      {
          ConfigRow{"server.emptyRoomTtl", &C::defaultEmptyRoomTtl, 0, 300,
                    "seconds an empty room lives when its creator asks for the default"},
          ConfigRow{"server.maxEmptyRoomTtl", &C::maxEmptyRoomTtl, 0, 3600,
                    "longest life of an empty room a creator may ask for"},
          ConfigRow{"server.roomListInterval", &C::roomListInterval, 0, 60,
                    "seconds between room-list updates to the lobby"},
          ConfigRow{"server.streamFlushInterval", &C::streamFlushInterval, 0, 0.05,
                    "seconds relayed stream records may wait to share a packet (0: every step)"},
          ConfigRow{"server.referee", &C::referee,
                    "the service referees every room as its master client (off: the first player is)"},
          ConfigRow{"server.unrefereedPrefix", &C::unrefereedPrefix,
                    "rooms whose names start with this get no referee (benches' synthetic rooms; empty: none)"},
      }};
  return table;
}

const platform::SettingsTable<CoalescingBounds>& WindowSettings() {
  static const platform::SettingsTable<CoalescingBounds> table{
      "server",
      {
          WindowRow{"server.streamWindowMax", &W::maxWindow, 0, 0.05,
                    "seconds a relayed stream record may wait for others to the same receiver at full load (0: never)"},
          WindowRow{"server.streamWindowLightLoad", &W::lightLoad, 0, 1,
                    "busy fraction of the server's loop up to which stream records go at once"},
          WindowRow{"server.streamWindowFullLoad", &W::fullLoad, 0, 1,
                    "busy fraction from which stream records wait the whole window"},
      }};
  return table;
}

}  // namespace

void DeclareServerSettings() {
  LimitSettings().Declare();
  WindowSettings().Declare();
  ConfigSettings().Declare();
}

void ApplyServerSettings(const platform::Settings& settings, ServerConfig& config) {
  LimitSettings().Apply(settings, config.limits);
  WindowSettings().Apply(settings, config.coalescing);
  ConfigSettings().Apply(settings, config);
}

}  // namespace net
