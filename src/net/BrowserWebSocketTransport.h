#pragma once
// The browser's client transport: one WebSocket (subprotocol "arena") to the
// room service, through the browser's WebSocket API. Every message is binary:
// its first byte is the channel, the rest the packet. A message from the
// service that is empty or names no channel ends the connection. TCP keeps
// every message in order, so the unreliable channel never sees an older
// packet after a newer one. Built for the web only.
#include <memory>
#include <string>

#include "net/Transport.h"

namespace net {

// The WebSocket URL of a service address: for the default address
// ("embedded") the service that served the page, ws:// (wss:// when the page
// came over https) + the page's host + "/ws"; for "host:port" that host with
// the page's scheme and "/ws"; a ws:// or wss:// URL as it is.
std::string BrowserServiceUrl(const std::string& address);

// Starts connecting to `url`; nullptr when the browser has no WebSocket.
std::unique_ptr<ClientTransport> ConnectBrowserWebSocket(const std::string& url);

}  // namespace net
