#pragma once
// A native WebSocket client of the game's WebSocket port (libwebsockets): for
// tests, the load generator and desktop players given a ws:// address. The
// same framing as the server side (a channel byte, then the payload).
#include <memory>
#include <span>
#include <string>

#include "net/Client.h"
#include "net/Transport.h"

namespace net {

// Starts connecting to `url` ("ws://HOST:PORT[/PATH]" or "wss://...", the
// path "/ws" when none is given); nullptr when it is no such address.
std::unique_ptr<ClientTransport> ConnectWebSocket(const std::string& url);

// What a hostile client does, for tests and the attack tool: sends `message`
// as one binary WebSocket message as it is, without the channel byte, on a
// connection made by ConnectWebSocket. False when there is nothing to send it on.
bool SendRawWebSocketMessage(ClientTransport& transport, std::span<const std::uint8_t> message);

// A factory for Client that connects to ws:// and wss:// addresses.
TransportFactory WebSocketTransportFactory();

}  // namespace net
