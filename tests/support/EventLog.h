/*
 * Each callback defined here appends one text line to `lines` in arrival order, so a test can
 * check both that something happened and in what sequence. Room lists, property changes, calls and
 * created objects are also stored by value, so a test can look at them long after the callback
 * returned. Failures go through one private helper that records the error code and message beside
 * the line.
 */
#pragma once
// A client listener that writes down every notification as one short line
// ("joined", "entered 2", "room-props map,started", "call 3 Shoot from 1", ...)
// and keeps the last payloads, so tests can assert on what a client saw.
#include <string>
#include <vector>

#include "net/Client.h"

namespace test {

class EventLog : public net::ClientListener {
 public:
  std::vector<std::string> lines;
  // Replaced whole by each update, unlike the vectors below, which grow by one entry per
  // notification.
  std::vector<net::RoomInfo> lastRoomList;
  std::vector<net::RemoteCall> calls;
  // Filled together with a "room-props" line, so the nth entry belongs to the nth such line.
  std::vector<net::Properties> roomChanges;
  struct StreamSeen {
    std::uint32_t objectId;
    std::vector<std::uint8_t> data;
    double serverTime;
  };
  std::vector<StreamSeen> streams;
  // Entries stay after the object is destroyed; only an "object-" line marks the end.
  std::vector<net::NetworkObject> created;
  // No success callback sets this back to Ok, so an old failure can still be seen here.
  net::ErrorCode lastError = net::ErrorCode::Ok;
  // Shared by failures and disconnects: a disconnect overwrites the message but leaves `lastError`
  // alone.
  std::string lastMessage;

  bool Saw(const std::string& line) const;
  int Count(const std::string& line) const;
  // Lines that start with `prefix`.
  std::vector<std::string> Starting(const std::string& prefix) const;
  void Clear();

  void OnConnectedToMaster() override { lines.push_back("ready"); }
  void OnDisconnected(net::DisconnectCause c, const std::string& m) override {
    lines.push_back(std::string("disconnected ") + net::CauseName(c));
    lastMessage = m;
  }
  void OnJoinedLobby() override { lines.push_back("lobby"); }
  void OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) override {
    lastRoomList = rooms;
    // An empty list is logged too, as "room-list 0".
    lines.push_back("room-list " + std::to_string(rooms.size()));
  }
  void OnCreatedRoom() override { lines.push_back("created"); }
  void OnCreateRoomFailed(net::ErrorCode c, const std::string& m) override { Fail("create-failed", c, m); }
  void OnJoinedRoom() override { lines.push_back("joined"); }
  void OnJoinRoomFailed(net::ErrorCode c, const std::string& m) override { Fail("join-failed", c, m); }
  void OnJoinRandomFailed(net::ErrorCode c, const std::string& m) override { Fail("random-failed", c, m); }
  // Every reason other than Kicked is logged as "left".
  void OnLeftRoom(net::LeaveReason r) override { lines.push_back(r == net::LeaveReason::Kicked ? "kicked" : "left"); }
  void OnPlayerEntered(const net::Player& p) override { lines.push_back("entered " + std::to_string(p.number)); }
  void OnPlayerLeft(const net::Player& p) override { lines.push_back("gone " + std::to_string(p.number)); }
  void OnMasterClientSwitched(const net::Player& p) override { lines.push_back("master " + std::to_string(p.number)); }
  void OnRoomPropertiesChanged(const net::Properties& changed) override {
    roomChanges.push_back(changed);
    lines.push_back("room-props " + Keys(changed));
  }
  void OnPlayerPropertiesChanged(const net::Player& p, const net::Properties& changed) override {
    lines.push_back("player-props " + std::to_string(p.number) + " " + Keys(changed));
  }
  void OnRoomFlagsChanged(bool open, bool visible) override {
    // A closed room that is still listed gives "flags closed visible".
    lines.push_back(std::string("flags ") + (open ? "open" : "closed") + (visible ? " visible" : " hidden"));
  }
  void OnObjectCreated(const net::NetworkObject& o) override {
    created.push_back(o);
    lines.push_back("object+ " + std::to_string(o.info.id) + " " + o.info.blueprint);
  }
  void OnObjectDestroyed(const net::NetworkObject& o) override {
    lines.push_back("object- " + std::to_string(o.info.id));
  }
  void OnRemoteCall(const net::RemoteCall& c) override {
    calls.push_back(c);
    lines.push_back("call " + std::to_string(c.objectId) + " " + c.method + " from " + std::to_string(c.sender));
  }
  void OnStreamRecord(const net::NetworkObject& o, net::StreamReader& r, double t) override;
  void OnLoadScene(const std::string& s) override { lines.push_back("scene " + s); }
  // The operation is dropped, so the line does not tell which request failed.
  void OnError(net::Op, net::ErrorCode c, const std::string& m) override { Fail("error", c, m); }

 private:
  // `what` becomes the first word of the line, followed by the error's name; the message text goes
  // only to `lastMessage`, which keeps lines short enough to compare exactly.
  void Fail(const char* what, net::ErrorCode c, const std::string& m) {
    lastError = c;
    lastMessage = m;
    lines.push_back(std::string(what) + " " + net::ErrorName(c));
  }
  static std::string Keys(const net::Properties& p);
};

}  // namespace test
