// libFuzzer target: the game's client of the room service taking whatever a
// server (or a forger on the path) sends. The input is a sequence of packets,
// each [channel/wait byte][length/4 byte][bytes], delivered to a client that
// is already in a room with another participant and an object it streams,
// so the fuzzer reaches every notification, remote calls with their
// arguments, properties, stream frames and records, and the join, redirect
// and leave handling. The server's settings table is parsed from the same
// bytes, line by line.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

#include "net/Client.h"
#include "net/ServerSettings.h"
#include "platform/core/Log.h"

namespace {

class FeedClient final : public net::ClientTransport {
 public:
  explicit FeedClient(std::deque<net::TransportEvent>* events) : events_(events) {}
  bool Poll(net::TransportEvent& e) override {
    if (events_->empty()) return false;
    e = std::move(events_->front());
    events_->pop_front();
    return true;
  }
  void Send(net::Channel, std::span<const std::uint8_t>) override {}
  void Disconnect() override {}
  void Flush() override {}

 private:
  std::deque<net::TransportEvent>* events_;
};

// Reads every record a stream offers, as the game's characters do.
struct Reader final : net::ClientListener {
  void OnStreamRecord(const net::NetworkObject&, net::StreamReader& r, double) override {
    net::Vec2 v;
    bool b = false;
    float f = 0;
    for (int i = 0; i < 8; ++i) (void)(r.Read(v) && r.Read(b) && r.Read(f));
  }
  void OnRemoteCall(const net::RemoteCall& c) override {
    for (const auto& a : c.args) (void)net::ToString(a);
  }
};

template <class M>
net::TransportEvent Packet(const M& m) {
  return {net::TransportEvent::Kind::Received, 0, net::Channel::Reliable, net::Encode(m)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    platform::log::SetMinLevel(platform::LogLevel::Error);
    net::DeclareServerSettings();
    return true;
  }();
  (void)once;

  // The settings parser, on the input taken as text.
  {
    platform::Settings settings;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      (void)settings.SetAssignment(std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
    net::ServerConfig config;
    net::ApplyServerSettings(settings, config);
  }

  std::deque<net::TransportEvent> events;
  double now = 0;
  net::Client client([&](const std::string&) { return std::make_unique<FeedClient>(&events); },
                     [&now] { return now; });
  Reader reader;
  client.AddListener(&reader);
  client.Settings().regions.SetFallback("fuzz:1");
  client.Connect("0.1", "me", "");
  events.push_back({net::TransportEvent::Kind::Connected, 0, net::Channel::Reliable, {}});
  events.push_back(Packet(net::Welcome{.region = "", .serverTime = 1000}));
  client.Service();
  client.JoinRoom("f");
  net::JoinedRoom joined;
  joined.name = "f";
  joined.you = 1;
  joined.master = 2;
  joined.maxPlayers = 4;
  joined.players = {{1, "me", {}}, {2, "other", {}}};
  joined.objects = {net::ObjectInfo{.id = net::ObjectIdFor(2, 1), .owner = 2, .creator = 2, .blueprint = "Player"}};
  events.push_back(Packet(joined));
  client.Service();
  const std::uint32_t mine = client.CreateObject("Player", {});
  client.SetStreamWriter(mine, [](net::StreamWriter& w) { w.Write(1.0f); });

  std::size_t pos = 0;
  while (pos + 2 <= size) {
    const std::uint8_t head = data[pos];
    const std::size_t len = std::min<std::size_t>(data[pos + 1] * 4u, size - pos - 2);
    const auto channel = (head & 1) ? net::Channel::Unreliable : net::Channel::Reliable;
    if ((head & 0x0e) == 0x0e) {
      events.push_back({net::TransportEvent::Kind::Disconnected, 0, channel, {}});
    } else {
      events.push_back({net::TransportEvent::Kind::Received, 0, channel, {data + pos + 2, data + pos + 2 + len}});
    }
    pos += 2 + len;
    now += 0.01 * (head >> 4);
    client.SetMessageQueueRunning((head & 2) == 0);
    client.Service();
  }
  return 0;
}
