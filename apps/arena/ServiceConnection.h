#pragma once
// The game's connection to the room service: a net::Client attached to the
// client's platform::Network, with a transport for each kind of address —
// "embedded" starts the room service inside the game (ENet on loopback, once,
// on first use) and "host:port" connects over ENet. In the browser both go
// over WebSocket, "embedded" to the service that served the page.
#include <string>

namespace platform {
class Context;
}

namespace arena {

struct ServiceOptions {
  std::string server;  // "host:port" for every region; empty: the region table
  std::string region;  // empty: the setting "online.region"
  std::string nickname;
};

// Declares "online.regionsFile".
void DeclareServiceSettings();
// Attaches the client and stores region and nickname for the connector.
// False with a message for a malformed server address or regions file.
bool AttachServiceConnection(platform::Context& ctx, const ServiceOptions& options, std::string* error);

}  // namespace arena
