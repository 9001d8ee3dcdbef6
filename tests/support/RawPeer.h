#pragma once
// A hand-driven connection to a NetHarness server that sends whatever bytes a
// test wants and collects what comes back, decoded.
#include <memory>
#include <string>
#include <vector>

#include "support/NetHarness.h"

namespace test {

class RawPeer {
 public:
  // `address`: the address the server sees (empty: one of its own).
  explicit RawPeer(NetHarness& h, const std::string& address = "") : h_(h), t_(h.network().Connect(address)) {}
  void SendBytes(const net::Bytes& b, net::Channel ch = net::Channel::Reliable) { t_->Send(ch, b); }
  template <class M>
  void Send(const M& m) {
    SendBytes(net::Encode(m));
  }
  // Steps the world and collects what arrived.
  void Pump(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      h_.Step();
      net::TransportEvent ev;
      while (t_->Poll(ev)) {
        if (ev.kind == net::TransportEvent::Kind::Disconnected) disconnected = true;
        if (ev.kind != net::TransportEvent::Kind::Received || ev.data.empty()) continue;
        if (ev.data[0] == net::kStreamDown) {
          ++streamFrames;
          continue;
        }
        inbox.push_back(net::DecodeServerMessage(ev.data));
      }
    }
  }
  template <class M>
  const M* Last() const {
    for (auto it = inbox.rbegin(); it != inbox.rend(); ++it)
      if (auto* m = std::get_if<M>(&*it)) return m;
    return nullptr;
  }
  template <class M>
  int Count() const {
    int n = 0;
    for (const auto& m : inbox) n += std::holds_alternative<M>(m) ? 1 : 0;
    return n;
  }
  net::ErrorCode LastError() const {
    auto* e = Last<net::Error>();
    return e ? e->code : net::ErrorCode::Ok;
  }
  void Hello(const std::string& nick = "raw") {
    Send(net::Hello{.version = "0.1", .nickname = nick, .region = ""});
    Pump();
  }
  void JoinRoom(const std::string& name) {
    Send(net::JoinRoom{.name = name});
    Pump();
  }
  std::vector<net::ServerMessage> inbox;
  bool disconnected = false;
  int streamFrames = 0;

 private:
  NetHarness& h_;
  std::unique_ptr<net::ClientTransport> t_;
};

}  // namespace test
