// The ENet transport's own guards on loopback (a whole /8 of addresses):
// connections per address and per /24, connect requests that never finish
// the handshake, and packets started and never finished.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "net/EnetTransport.h"

namespace net {
namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A listening transport on loopback, polled by hand; counts who is connected.
struct Listener {
  std::unique_ptr<EnetServerTransport> t;
  int connected = 0, disconnected = 0;
  explicit Listener(EnetServerOptions o) {
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    t = ListenEnet(o);
  }
  void Pump() {
    TransportEvent ev;
    while (t->Poll(ev, 0)) {
      if (ev.kind == TransportEvent::Kind::Connected) ++connected;
      if (ev.kind == TransportEvent::Kind::Disconnected) ++disconnected;
    }
    t->Flush();
  }
};

struct Dialer {
  std::unique_ptr<ClientTransport> t;
  bool connected = false, closed = false;
  Dialer(std::uint16_t port, const std::string& from) : t(ConnectEnet("127.0.0.1", port, from)) {}
  void Pump() {
    TransportEvent ev;
    while (t && t->Poll(ev)) {
      if (ev.kind == TransportEvent::Kind::Connected) connected = true;
      if (ev.kind == TransportEvent::Kind::Disconnected) closed = true;
    }
  }
};

void Drive(Listener& server, std::vector<std::unique_ptr<Dialer>>& dialers, double seconds,
           const std::function<bool()>& done = {}) {
  for (const double end = Seconds() + seconds; Seconds() < end;) {
    server.Pump();
    for (auto& d : dialers) d->Pump();
    if (done && done()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST(EnetGuards, ConnectionsPerAddressAndPerSubnetAreCappedAndOthersStillConnect) {
  EnetServerOptions o;
  o.maxPeersPerAddress = 3;
  o.maxPeersPerSubnet = 5;
  Listener server(o);
  ASSERT_TRUE(server.t);
  const std::uint16_t port = server.t->BoundPort();
  std::vector<std::unique_ptr<Dialer>> dialers;
  for (int i = 0; i < 5; ++i) dialers.push_back(std::make_unique<Dialer>(port, "127.0.2.1"));
  for (int i = 0; i < 4; ++i) dialers.push_back(std::make_unique<Dialer>(port, "127.0.2.2"));
  for (auto& d : dialers) ASSERT_TRUE(d->t) << "loopback addresses can be bound";
  Drive(server, dialers, 1.5);
  EXPECT_EQ(server.connected, 5) << "3 from 127.0.2.1, then 2 from 127.0.2.2 fill the /24";
  EXPECT_GE(server.t->Guards().connectsRefused, 4u);
  dialers.push_back(std::make_unique<Dialer>(port, "127.0.3.1"));
  Dialer& other = *dialers.back();
  Drive(server, dialers, 3, [&] { return other.connected; });
  EXPECT_TRUE(other.connected) << "another subnet is not held back";
}

TEST(EnetGuards, ConnectRequestsThatNeverFinishTheHandshakeGiveTheirSlotsBack) {
  EnetServerOptions o;
  o.maxPeers = 16;
  o.handshakeSeconds = 1;
  Listener server(o);
  ASSERT_TRUE(server.t);
  const std::uint16_t port = server.t->BoundPort();
  // Each sends its connect request once and never answers again.
  std::vector<std::unique_ptr<ClientTransport>> halfOpen;
  for (int i = 0; i < 16; ++i) {
    halfOpen.push_back(ConnectEnet("127.0.0.1", port, "127.0.4." + std::to_string(i + 1)));
    halfOpen.back()->Flush();
  }
  std::vector<std::unique_ptr<Dialer>> dialers;
  Drive(server, dialers, 0.3);
  dialers.push_back(std::make_unique<Dialer>(port, "127.0.0.1"));
  Dialer& honest = *dialers.back();
  Drive(server, dialers, 4, [&] { return honest.connected; });
  EXPECT_TRUE(honest.connected);
  EXPECT_EQ(server.t->Guards().handshakesExpired, 16u);
}

TEST(EnetGuards, PacketsStartedAndNeverFinishedAreBoundedOverAllPeers) {
  EnetServerOptions o;
  o.maxPacketBytes = 128 * 1024;
  o.maxWaitingBytes = 256 * 1024;
  o.maxWaitingBytesTotal = 300 * 1024;
  Listener server(o);
  ASSERT_TRUE(server.t);
  const std::uint16_t port = server.t->BoundPort();
  std::vector<std::unique_ptr<Dialer>> dialers;
  for (int i = 0; i < 8; ++i) dialers.push_back(std::make_unique<Dialer>(port, "127.0.5." + std::to_string(i + 1)));
  Drive(server, dialers, 3, [&] { return server.connected == 8; });
  ASSERT_EQ(server.connected, 8);
  for (auto& d : dialers) {
    ASSERT_TRUE(SendUnfinishedPacket(*d->t, 100 * 1024));
    Drive(server, dialers, 0.1);
  }
  // 100 KiB each: the bound holds three; every later one cut off the one
  // holding the most. A busy machine can drop fragments on loopback, and
  // ENet sends them again after its own timeout, so wait for the outcome.
  auto stillThere = [&] {
    int n = 0;
    for (auto& d : dialers) n += d->closed ? 0 : 1;
    return n;
  };
  Drive(server, dialers, 20, [&] { return server.disconnected >= 5 && stillThere() <= 3; });
  EXPECT_EQ(server.t->Guards().peersCutOff, 5u);
  EXPECT_EQ(server.disconnected, 5);
  EXPECT_EQ(stillThere(), 3);
}

}  // namespace
}  // namespace net
