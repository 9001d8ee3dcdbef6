#pragma once
// Keeps a match going through a lost connection. When the connection drops
// while this client plays a match, it waits a moment, connects again (a few
// tries, each after a pause the screen counts down) and asks for its place
// back: the service lets the same player into the same match with its
// stats, character and look, and the match scene loads again for it. When
// the place is gone (the match over, the service restarted) or every try
// failed, or the player gives up, the main menu opens with a message saying
// what happened. The service's referee keeps no place, so it never retries.
#include <string>

#include "net/Client.h"
#include "platform/core/Component.h"

namespace Morvet {

class MatchReconnect : public platform::Component, public net::ClientListener {
 public:
  enum class Phase {
    Playing,     // connected (or never in a room)
    Waiting,     // the connection is lost; the next try comes after a pause
    Connecting,  // a try is under way
    Rejoining,   // connected again, asking for the place back
  };

  // ---- settings ----
  int attempts = 3;              // connection tries before giving up
  float firstTryAfter = 1.0f;    // seconds from the loss to the first try
  float betweenAttempts = 2.0f;  // seconds from a failed try to the next
  float tryTimeout = 5.0f;       // seconds a try waits for the service's answer

  // The live one of `ctx` (while a match scene runs), else nullptr.
  static MatchReconnect* instance(platform::Context& ctx);

  Phase phase() const { return phase_; }
  bool Reconnecting() const { return phase_ != Phase::Playing; }
  int attempt() const { return attempt_; }  // the try under way or next (1-based)
  // Whole seconds until the next try while waiting (rounded up), else 0.
  int SecondsToNextTry() const;
  // The player stops trying: the main menu opens.
  void GiveUp();

  // ---- engine hooks ----
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  // ---- room service ----
  void OnDisconnected(net::DisconnectCause cause, const std::string& message) override;
  void OnConnectedToMaster() override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(net::ErrorCode code, const std::string& message) override;

 private:
  net::Client* client() const;
  void WaitForNextTry(float seconds);
  // Leaves for the main menu, which shows the message of `key`.
  void ToMenu(const char* key);

  // Ends a try: the client's own connection timeout comes back.
  void EndTry();

  Phase phase_ = Phase::Playing;
  double savedConnectTimeout_ = -1;  // the client's, while a try runs
  int attempt_ = 0;
  double nextTry_ = 0;
  bool listening_ = false;
};

// The keys of the messages the main menu shows after giving up.
inline constexpr const char* kReconnectFailedKey = "main_warning";
inline constexpr const char* kMatchGoneKey = "reconnect_match_over";
inline constexpr const char* kGaveUpKey = "reconnect_gave_up";

}  // namespace Morvet
