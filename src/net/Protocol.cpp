/*
 * Turns one packet of the reliable channel into the message struct its operation code names. Both
 * public decoders take the same path: a reader held to the limits yields the code first, then the
 * variant's alternatives are tried in order until one carries that code and reads its own fields.
 * ErrorName stands apart and gives the text for a refusal code.
 */
#include "net/Protocol.h"

namespace net {
namespace {

// The index climbs one alternative per instantiation. Reaching the variant's size means that no
// message of this direction has the code, so Pong (65) sent to the server throws.
template <class Variant, std::size_t I = 0>
Variant DecodeAs(Op op, Reader& r) {
  if constexpr (I == std::variant_size_v<Variant>) {
    throw DecodeError("unknown operation " + std::to_string(static_cast<int>(op)));
  } else {
    using M = std::variant_alternative_t<I, Variant>;
    if (M::kOp == op) {
      M m;
      FieldReader fr{r};
      m.Fields(fr);
      return m;
    }
    return DecodeAs<Variant, I + 1>(op, r);
  }
}

template <class Variant>
Variant Decode(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
  Reader r(data, limits);
  Op op;
  Take(r, op);
  return DecodeAs<Variant>(op, r);
}

}  // namespace

ClientMessage DecodeClientMessage(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
  return Decode<ClientMessage>(data, limits);
}
ServerMessage DecodeServerMessage(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
  return Decode<ServerMessage>(data, limits);
}

const char* ErrorName(ErrorCode code) {
  switch (code) {
    case ErrorCode::Ok: return "ok";
    case ErrorCode::BadMessage: return "bad message";
    case ErrorCode::NotAllowed: return "not allowed";
    case ErrorCode::NotInRoom: return "not in a room";
    case ErrorCode::AlreadyInRoom: return "already in a room";
    case ErrorCode::RoomFull: return "room full";
    case ErrorCode::RoomClosed: return "room closed";
    case ErrorCode::RoomNotFound: return "room not found";
    case ErrorCode::NoMatchFound: return "no match found";
    case ErrorCode::NameTaken: return "name taken";
    case ErrorCode::InvalidOptions: return "invalid options";
    case ErrorCode::TooMany: return "too many";
    case ErrorCode::RateLimited: return "rate limited";
    case ErrorCode::VersionMismatch: return "version mismatch";
    case ErrorCode::WrongRegion: return "wrong region";
    case ErrorCode::NotReady: return "not connected";
    case ErrorCode::ServerFull: return "server full";
    case ErrorCode::DirectoryUnavailable: return "room directory unavailable";
    case ErrorCode::Timeout: return "timed out";
  }
  // An enum value may hold a number without an enumerator, such as 9.
  return "unknown error";
}

}  // namespace net
