#pragma once
// How a client reaches the chat service: the transports it connects with (the
// same kinds as the room service's). The game and the test harness store one
// in the client's context; the chat uses the room service's address of the
// client's region.
#include "net/Client.h"

namespace platform {

struct ChatService {
  net::TransportFactory factory;
};

}  // namespace platform
