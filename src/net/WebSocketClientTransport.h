#pragma once
// A native WebSocket client of the game's WebSocket port (libwebsockets): for
// tests, the load generator and desktop players given a ws:// address. The
// same framing as the server side (a channel byte, then the payload).
#include <memory>
#include <string>

#include "net/Client.h"
#include "net/Transport.h"

namespace net {

// Starts connecting to `url` ("ws://HOST:PORT[/PATH]" or "wss://...", the
// path "/ws" when none is given); nullptr when it is no such address.
std::unique_ptr<ClientTransport> ConnectWebSocket(const std::string& url);

// A factory for Client that connects to ws:// and wss:// addresses.
TransportFactory WebSocketTransportFactory();

}  // namespace net
