// libFuzzer target: the decoders and the server's message handling. The input
// is a sequence of packets, each [peer/channel byte][length byte][bytes], fed
// to a server whose peers 1 and 2 are already in one room with an object, so
// the fuzzer reaches room, property, object, call, stream and chat handling.
#include <cstdint>
#include <deque>
#include <span>

#include "net/EnetTransport.h"
#include "net/Protocol.h"
#include "net/Server.h"
#include "net/StreamFrame.h"
#include "platform/core/Log.h"

namespace {

class FeedTransport final : public net::ServerTransport {
 public:
  std::deque<net::TransportEvent> events;
  bool Poll(net::TransportEvent& e, int) override {
    if (events.empty()) return false;
    e = std::move(events.front());
    events.pop_front();
    return true;
  }
  void Send(net::PeerId, net::Channel, std::span<const std::uint8_t> d) override { sent += d.size(); }
  void Disconnect(net::PeerId) override {}
  void Flush() override {}
  std::string Describe(net::PeerId p) const override { return "fuzz#" + std::to_string(p); }
  std::size_t sent = 0;
};

template <class M>
net::TransportEvent Packet(net::PeerId peer, const M& m) {
  return {net::TransportEvent::Kind::Received, peer, net::Channel::Reliable, net::Encode(m)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    platform::log::SetMinLevel(platform::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  const std::span<const std::uint8_t> all(data, size);
  // The transport's look into raw ENet datagrams (packets over the limit).
  (void)net::OversizedFragment(all, 1024, size > 0 && (data[0] & 1));
  // The decoders alone.
  try {
    (void)net::DecodeClientMessage(all);
  } catch (const net::DecodeError&) {
  }
  try {
    (void)net::DecodeServerMessage(all);
  } catch (const net::DecodeError&) {
  }
  std::vector<net::StreamRecordView> recs;
  std::vector<net::StreamGroupView> groups;
  (void)net::ParseStreamUp(all, 256, 64, recs);
  (void)net::ParseStreamDown(all, groups);

  // The server with a room in play.
  FeedTransport t;
  double now = 0;
  net::ServerConfig config;
  config.limits.maxViolations = 1000;
  net::Server server(t, config, [&now] { return now; });
  for (net::PeerId p = 1; p <= 4; ++p)
    t.events.push_back({net::TransportEvent::Kind::Connected, p, net::Channel::Reliable, {}});
  t.events.push_back(Packet(1, net::Hello{.version = "0.1", .nickname = "a", .region = ""}));
  t.events.push_back(Packet(2, net::Hello{.version = "0.1", .nickname = "b", .region = ""}));
  t.events.push_back(Packet(3, net::ChatHello{.appId = "x", .appVersion = "1", .userId = "c"}));
  t.events.push_back(Packet(1, net::CreateRoom{.name = "f", .options = {}}));
  t.events.push_back(Packet(2, net::JoinRoom{.name = "f"}));
  net::CreateObject obj;
  obj.blueprint = "Player";
  t.events.push_back(Packet(1, obj));
  t.events.push_back(Packet(3, net::ChatSubscribe{.channel = "f", .history = 5}));
  server.Step();
  std::size_t pos = 0;
  while (pos + 2 <= size) {
    const std::uint8_t head = data[pos];
    const std::size_t len = std::min<std::size_t>(data[pos + 1] * 4u, size - pos - 2);
    const net::PeerId peer = 1 + (head & 3);
    const auto channel = (head & 4) ? net::Channel::Unreliable : net::Channel::Reliable;
    if (head & 8) {
      t.events.push_back({net::TransportEvent::Kind::Disconnected, peer, channel, {}});
    } else {
      t.events.push_back({net::TransportEvent::Kind::Received, peer, channel, {data + pos + 2, data + pos + 2 + len}});
    }
    pos += 2 + len;
    now += 0.01 * (head >> 4);
    server.Step();
  }
  return 0;
}
