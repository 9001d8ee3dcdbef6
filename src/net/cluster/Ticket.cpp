/*
 * Turns tickets into signed text and back, and keeps the ids already used. Both directions share
 * the 32-byte key digest, so loading the key comes before Issue and Open, and nodes read each
 * other's tickets only when their key files match byte for byte. Open proves the signature and the
 * shape alone; expiry, node and identity are left to its caller, and single use to UsedTickets.
 */
#include "net/cluster/Ticket.h"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace net::cluster {
namespace {

constexpr std::size_t kMinKeyFile = 32;

std::string ToBase64(const unsigned char* data, std::size_t size) {
  // The computed length includes the terminating NUL, which the strlen below trims: 16 bytes need
  // 23 chars here and leave 22.
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<Bytes> FromBase64(const std::string& text) {
  if (text.empty()) return Bytes{};  // libsodium takes no null buffer
  // Decoded data is never longer than its text, so this size suffices; 22 chars shrink to 16 bytes
  // below.
  Bytes out(text.size());
  std::size_t len = 0;
  // With no end pointer passed, trailing characters outside the alphabet make the decode fail
  // instead of being ignored.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

}  // namespace

bool TicketKey::Load(const std::string& path, std::string* error) {
  if (sodium_init() < 0) {
    if (error) *error = "libsodium could not start";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the cluster key file " + path;
    return false;
  }
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // On this and the earlier failures key_ keeps its previous value. The file's bytes are wiped on
  // both paths once read.
  if (contents.size() < kMinKeyFile) {
    sodium_memzero(contents.data(), contents.size());
    if (error) *error = "the cluster key file " + path + " holds fewer than 32 bytes";
    return false;
  }
  crypto_generichash(key_.data(), key_.size(), reinterpret_cast<const unsigned char*>(contents.data()), contents.size(),
                     nullptr, 0);
  sodium_memzero(contents.data(), contents.size());
  return true;
}

void TicketKey::SetForTest(const std::string& secret) {
  if (sodium_init() < 0) return;
  crypto_generichash(key_.data(), key_.size(), reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     nullptr, 0);
}

std::string TicketKey::Issue(const Ticket& ticket) const {
  Writer w;
  Put(w, ticket);
  Bytes body = w.Take();
  std::array<unsigned char, crypto_auth_BYTES> mac{};
  crypto_auth(mac.data(), body.data(), body.size(), key_.data());
  // The MAC goes last, where Open expects to split it off.
  body.insert(body.end(), mac.begin(), mac.end());
  return ToBase64(body.data(), body.size());
}

std::optional<Ticket> TicketKey::Open(const std::string& text) const {
  if (text.size() > 2048) return std::nullopt;
  auto raw = FromBase64(text);
  // A body of at least one byte must remain, which also keeps the subtraction below from wrapping.
  if (!raw || raw->size() <= crypto_auth_BYTES) return std::nullopt;
  const std::size_t bodySize = raw->size() - crypto_auth_BYTES;
  // Checked before decoding, so the reader parses only bytes signed with this key.
  if (crypto_auth_verify(raw->data() + bodySize, raw->data(), bodySize, key_.data()) != 0) return std::nullopt;
  try {
    Reader r(std::span(raw->data(), bodySize), DecodeLimits{});
    Ticket t;
    FieldReader fr{r};
    t.Fields(fr);
    return t;
  } catch (const DecodeError&) {
    return std::nullopt;
  }
}

std::string NewTicketId() {
  if (sodium_init() < 0) return {};
  unsigned char id[16];
  randombytes_buf(id, sizeof id);
  return ToBase64(id, sizeof id);
}

bool UsedTickets::Use(const std::string& id, double expires, double now) {
  // Purging on each call bounds the map by the unexpired tickets. A forgotten id would be accepted
  // again, so expired tickets must be refused before this call.
  for (auto it = used_.begin(); it != used_.end();) it = it->second < now ? used_.erase(it) : std::next(it);
  return used_.emplace(id, expires).second;
}

}  // namespace net::cluster
