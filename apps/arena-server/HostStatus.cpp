#include "HostStatus.h"

#include <sstream>

namespace arena_server {
namespace {

const char* StateName(net::cluster::RedisLane::State s) {
  switch (s) {
    case net::cluster::RedisLane::State::Up: return "reachable";
    case net::cluster::RedisLane::State::Down: return "unreachable";
    default: return "connecting";
  }
}

// The node takes players: not draining, and in a cluster registered in a reachable directory.
bool Ready(const HostView& v, std::string& why) {
  if (v.draining) why = "draining";
  else if (v.cluster && v.cluster->IdConflict()) why = "the node id is held by another node";
  else if (v.cluster && !v.cluster->Available()) why = "the room directory of the cluster cannot be reached";
  return why.empty();
}

class Metrics {
 public:
  template <class T>
  void Add(const char* name, const char* type, const char* help, T value) {
    out_ << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n'
         << name << ' ' << value << '\n';
  }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

std::string MetricsText(const HostView& v) {
  const net::ServerStats& s = v.stats;
  Metrics m;
  m.Add("arena_up_seconds", "gauge", "Seconds since the node started.", v.uptime);
  m.Add("arena_connections", "gauge", "Clients connected (game and chat).", s.peers);
  m.Add("arena_players_in_rooms", "gauge", "Participants in rooms.", s.playing);
  m.Add("arena_rooms", "gauge", "Rooms held by this node.", s.rooms);
  m.Add("arena_room_bytes", "gauge", "Room content held, in wire bytes.", s.roomBytes);
  m.Add("arena_chat_channels", "gauge", "Chat channels with subscribers here.", s.chatChannels);
  m.Add("arena_messages_total", "counter", "Operations received.", s.messages);
  m.Add("arena_stream_frames_total", "counter", "State-stream frames received.", s.streamFrames);
  m.Add("arena_stream_records_relayed_total", "counter", "State-stream records sent on.", s.recordsRelayed);
  m.Add("arena_refusals_total", "counter", "Joins and creations refused.", s.refusals);
  m.Add("arena_abuse_disconnects_total", "counter", "Clients cut off for bad input.", s.disconnectsForAbuse);
  m.Add("arena_payload_bytes_in_total", "counter", "Service payload received.", s.bytesIn);
  m.Add("arena_payload_bytes_out_total", "counter", "Service payload sent.", s.bytesOut);
  m.Add("arena_wire_bytes_in_total", "counter", "Bytes received on the wire.", s.wire.bytesIn);
  m.Add("arena_wire_bytes_out_total", "counter", "Bytes sent on the wire.", s.wire.bytesOut);
  m.Add("arena_referee_claims_refused_total", "counter", "Claims of players the referees refused.",
        v.refereeClaimsRefused);
  m.Add("arena_draining", "gauge", "1 while the node drains before stopping.", v.draining ? 1 : 0);
  if (!v.cluster) return m.Text();
  const auto h = v.cluster->GetHealth();
  using State = net::cluster::RedisLane::State;
  m.Add("arena_cluster_redis_up", "gauge", "1 while the room directory (Redis) answers.", h.state == State::Up ? 1 : 0);
  m.Add("arena_cluster_registered", "gauge", "1 while this node is registered in the directory.", h.registered ? 1 : 0);
  m.Add("arena_cluster_id_conflict", "gauge", "1 while another running node holds this node's id.", h.conflict ? 1 : 0);
  m.Add("arena_cluster_redis_requests_total", "counter", "Directory requests that ran.", h.lane.requests);
  m.Add("arena_cluster_redis_failures_total", "counter",
        "Directory requests that failed, timed out or were refused by the open breaker.", h.lane.failures);
  m.Add("arena_cluster_redis_errors_total", "counter", "Error replies from Redis (out of memory, ...).", h.redisErrors);
  m.Add("arena_cluster_redis_state_changes_total", "counter", "Times the directory went away or came back.",
        h.lane.stateChanges);
  m.Add("arena_cluster_redis_latency_seconds_sum", "counter", "Seconds spent in directory requests.",
        h.lane.latencySum);
  m.Add("arena_cluster_redis_latency_seconds_count", "counter", "Directory requests timed.", h.lane.requests);
  m.Add("arena_cluster_redis_latency_last_seconds", "gauge", "Duration of the last directory request.",
        h.lane.latencyLast);
  m.Add("arena_cluster_nodes", "gauge", "Nodes of the region as last read.", h.nodes);
  m.Add("arena_cluster_other_rooms", "gauge", "Rooms of other nodes as last read.", h.otherRooms);
  m.Add("arena_cluster_chat_queued", "gauge", "Chat lines waiting for the directory.", h.chatQueued);
  m.Add("arena_cluster_chat_dropped_total", "counter", "Chat lines that could not reach the other nodes.",
        h.chatDropped);
  m.Add("arena_cluster_reservations_held", "gauge", "Slots held elsewhere for clients sent on.", h.reservationsHeld);
  m.Add("arena_cluster_reservations_returned_total", "counter", "Slots given back because their client did not go.",
        h.reservationsReturned);
  return m.Text();
}

}  // namespace

StatusPage HostStatus(const std::string& path, const HostView& v) {
  if (path == "/metrics") return {.status = 200, .body = MetricsText(v)};
  std::string why;
  const bool ready = Ready(v, why);
  if (path == "/ready") return {.status = ready ? 200 : 503, .body = ready ? "ready\n" : "not ready: " + why + "\n"};
  if (path != "/health") return {.status = 0, .body = {}};
  std::string body = "ok\n";
  if (v.draining) body += "draining\n";
  if (v.cluster) {
    const auto h = v.cluster->GetHealth();
    body += std::string("directory: ") + StateName(h.state) + (h.registered ? ", registered" : ", not registered");
    if (h.state != net::cluster::RedisLane::State::Up && !h.lastError.empty()) body += " (" + h.lastError + ")";
    body += "\n";
    if (h.conflict) body += "node id: held by another node\n";
  }
  return {.status = 200, .body = body};
}

}  // namespace arena_server
