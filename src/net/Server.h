#pragma once
// The room service: handshake, lobby and room list, rooms with properties,
// network objects, remote calls, state-stream relay, network clock, scene
// synchronisation and the chat channels. It owns no thread: `Step` handles what
// the transport has received and sends what is due; run it from a loop
// (arena-server), a background thread (ServerThread) or a test's frame loop.
#include <functional>
#include <memory>
#include <string>

#include "net/CoalescingWindow.h"
#include "net/ServerConfig.h"
#include "net/Transport.h"

namespace net {

class ClusterLink;

// Provides the referee of each room: a participant of the service's own, on
// an in-process connection (see InProcessPeers), that is the room's master
// client. Asked on the server's thread; it must not wait there. The referee
// joins the room by its name with the room's version.
class RefereeHost {
 public:
  virtual ~RefereeHost() = default;
  virtual void RoomNeedsReferee(const std::string& room, const std::string& version) = 0;
};

struct ServerStats {
  std::size_t peers = 0, rooms = 0;
  std::size_t playing = 0;    // participants in rooms
  std::size_t roomBytes = 0;  // room content held, in wire bytes (see RoomBudget.h)
  std::size_t chatChannels = 0, chatBytes = 0;
  std::size_t chatQueuedBytes = 0;  // chat sent and not yet taken by its readers
  // Connections closed for saying no hello in time, chat readers cut off for
  // falling behind, and rooms left empty removed early for a full server.
  std::uint64_t handshakesTimedOut = 0, chatCutOff = 0, emptyRoomsEvicted = 0;
  std::uint64_t messages = 0, streamFrames = 0, recordsRelayed = 0, refusals = 0, disconnectsForAbuse = 0;
  // Records that a newer one of the same object replaced before they went out.
  std::uint64_t recordsReplaced = 0;
  // Service payload (messages and stream frames, both directions) and what the transport put on the wire.
  std::uint64_t bytesIn = 0, bytesOut = 0;
  WireCounters wire;
  GuardCounters guards;
  // The loop's smoothed busy fraction, the window relayed records may wait
  // for it (seconds), and how long the records sent did wait.
  double load = 0, streamWindow = 0;
  WaitHistogram streamWait;
};

// Network time at the moment the server starts, in seconds.
inline constexpr double kNetworkTimeBase = 1'000'000.0;

class Server {
 public:
  // `clock` gives monotonic seconds; the network time is kNetworkTimeBase plus
  // the seconds since construction.
  Server(ServerTransport& transport, ServerConfig config, std::function<double()> clock);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Handles pending events (waiting up to `waitMs` for the first), runs timers
  // and flushes outgoing traffic.
  void Step(int waitMs = 0);
  // Says goodbye to every peer (clean shutdown).
  void DisconnectAll();
  // Makes this server a node of a cluster (before the first Step); the link
  // stays alive as long as the server steps.
  void AttachCluster(ClusterLink* cluster);
  // Stops taking players into this server's rooms (a drain before shutting
  // down): joins and creations are refused, or go to other nodes of a cluster.
  void SetDraining(bool draining);
  // Gives every room a referee from `referees` (before the first Step); without
  // one the room's first member is its master client.
  void AttachReferees(RefereeHost* referees);

  double Now() const;
  ServerStats Stats() const;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
