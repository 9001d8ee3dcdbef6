/*
 * Turns named values into sealed text entries of a PrefStore and back. Construction loads or
 * generates one secret, derives a subkey for names and another for contents, then drops entries
 * the secret cannot open. Setters format a value as text and pass it to Write, which seals it
 * together with a type letter and the start of its store key; getters go through Read, which opens
 * the entry and checks both. Changes land in the shared store, so they reach the disk only when
 * that store is saved.
 */
#include "platform/prefs/ProtectedPrefs.h"

#include <sodium.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/PrefStore.h"

namespace platform {
namespace fs = std::filesystem;
using namespace prefs;

namespace {
// The key derivation takes a context of exactly 8 bytes; the ninth holds the literal's terminator.
// Context and subkey numbers both feed the derivation, so changing any of them puts existing
// entries out of reach.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "arenaprf";
constexpr std::uint64_t kDigestSubkey = 1;
constexpr std::uint64_t kCipherSubkey = 2;
// Leading bytes of the key digest kept inside the plaintext, so a value
// copied under another key does not decipher as that key's value.
constexpr std::size_t kBoundDigestBytes = 8;

void InitSodium() {
  // sodium_init returns 1 when the library is already set up, so a second ProtectedPrefs passes;
  // only a negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::string ToHex(const unsigned char* p, std::size_t n) {
  // The extra byte is for the terminator sodium_bin2hex writes, which pop_back then removes.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), p, n);
  out.pop_back();
  return out;
}

std::string ToBase64(const std::vector<unsigned char>& bytes) {
  // The encoded length counts the terminator: 50 bytes ask for 69 characters, and 68 remain after
  // pop_back.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.pop_back();
  return out;
}

bool FromBase64(std::string_view text, std::vector<unsigned char>& out) {
  // Base64 text never decodes to more bytes than it has characters, so this is room enough until
  // len gives the real size.
  out.resize(text.size());
  std::size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  out.resize(len);
  return true;
}
}  // namespace

// Only a pointer to the store is kept, so the store must outlive this object. Sodium has to be
// initialised before the secret is generated.
ProtectedPrefs::ProtectedPrefs(PrefStore& store, fs::path keyFile) : store_(&store) {
  InitSodium();
  LoadOrCreateSecret(keyFile);
}

// Ends with both subkeys set whatever the state of the file: a missing, damaged or unnamed one
// leads to a fresh secret, and a failed write costs only persistence.
void ProtectedPrefs::LoadOrCreateSecret(const fs::path& keyFile) {
  std::array<unsigned char, kSecretSize> secret{};
  bool have = false;
  std::error_code ec;
  if (!keyFile.empty() && fs::exists(keyFile, ec)) {
    std::string bytes, error;
    if (ReadWholeFile(keyFile, bytes, &error) && bytes.size() == kSecretSize) {
      std::copy(bytes.begin(), bytes.end(), secret.begin());
      have = true;
      const auto perms = fs::status(keyFile, ec).permissions();
      // Any group or other permission bit counts here, not just read; the replacement leaves owner
      // read and write.
      if (!ec && (perms & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
        log::Warn("Key file '", keyFile.string(), "' was readable by others; restricting it to the user");
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
      }
    } else {
      // Keep the damaged file for inspection; protected values become unreadable.
      fs::path aside = keyFile;
      aside += ".corrupt";
      fs::rename(keyFile, aside, ec);
      log::Error("Key file '", keyFile.string(), "' is damaged (", error.empty() ? "wrong size" : error, "); kept as '",
                 aside.string(), "', protected values are reset");
    }
  }
  if (!have) {
    crypto_secretbox_keygen(secret.data());
    if (!keyFile.empty()) {
      std::string error;
      std::string_view bytes(reinterpret_cast<const char*>(secret.data()), secret.size());
      if (!WriteFileAtomically(keyFile, bytes, &error))
        log::Error("Cannot write key file '", keyFile.string(), "': ", error,
                   "; protected values will not survive this run");
    }
  }
  crypto_kdf_derive_from_key(digestKey_.data(), digestKey_.size(), kDigestSubkey, kKdfContext, secret.data());
  crypto_kdf_derive_from_key(cipherKey_.data(), cipherKey_.size(), kCipherSubkey, kKdfContext, secret.data());
  // The subkeys are all that is needed from here on. A plain clear of a dying local could be
  // optimised away; sodium_memzero is not.
  sodium_memzero(secret.data(), secret.size());
  DropUnreadable(keyFile);
}

// Entries this secret cannot open (made under an earlier key file that was
// lost or replaced) can never be read: they are dropped, and the loss is
// logged, instead of piling up.
void ProtectedPrefs::DropUnreadable(const fs::path& keyFile) {
  std::size_t dropped = 0;
  // Keys() returns its own vector, so deleting entries inside the loop does not disturb the
  // iteration.
  for (const std::string& k : store_->Keys()) {
    // Protected entries share the store with ordinary ones and are told apart by shape: 64
    // lowercase hex digits. Other keys are left alone.
    const bool digest =
        k.size() == 2 * crypto_generichash_BYTES && k.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!digest || Open(k)) continue;
    store_->DeleteKey(k);
    ++dropped;
  }
  if (dropped > 0)
    log::Warn("Key file '", keyFile.string(), "' does not open ", dropped,
              " protected values (made under another key file); they are reset and dropped");
}

std::string ProtectedPrefs::StoredKey(std::string_view key) const {
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(key.data()), key.size(),
                     digestKey_.data(), digestKey_.size());
  return ToHex(digest, sizeof digest);
}

// Seals 8 characters of the store key, the type letter and the payload, in that order.
// SetBool(key, true) gives 8 + 1 + 1 = 10 plain bytes, and a box of 24 (nonce) + 16 (MAC) + 10 =
// 50. Open and Read rely on this layout.
void ProtectedPrefs::Write(std::string_view key, char type, std::string_view payload) {
  const std::string stored = StoredKey(key);
  std::vector<unsigned char> plain(stored.begin(), stored.begin() + kBoundDigestBytes);
  plain.push_back(static_cast<unsigned char>(type));
  plain.insert(plain.end(), payload.begin(), payload.end());

  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  // The nonce goes in front of the box because opening needs the same one.
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), nonce, cipherKey_.data());
  store_->SetString(stored, ToBase64(box));
}

std::optional<std::vector<unsigned char>> ProtectedPrefs::Open(const std::string& stored) const {
  std::vector<unsigned char> box;
  // The shortest valid box is 24 + 16 + 8 + 1 = 49 bytes, an empty string value. Checking this
  // first keeps the subtractions below from wrapping and guarantees Read a type byte.
  if (!FromBase64(store_->GetString(stored), box) ||
      box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + kBoundDigestBytes + 1)
    return std::nullopt;
  std::vector<unsigned char> plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
  // Opening fails for altered bytes or another secret; the comparison after it rejects an intact
  // box that was moved here from another entry.
  if (crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES,
                                 box.size() - crypto_secretbox_NONCEBYTES, box.data(), cipherKey_.data()) != 0 ||
      !std::equal(stored.begin(), stored.begin() + kBoundDigestBytes, plain.begin()))
    return std::nullopt;
  return plain;
}

// Returns the payload without its prefix, or nothing when the entry is absent, cannot be opened or
// has another type. Although const, it can delete from the store, which it reaches through a
// pointer.
std::optional<std::string> ProtectedPrefs::Read(std::string_view key, char type) const {
  const std::string stored = StoredKey(key);
  if (!store_->HasKey(stored)) return std::nullopt;
  const auto plain = Open(stored);
  if (!plain) {
    // Damaged, or enciphered under another secret: it can never be read, so it goes.
    log::Warn("Protected value '", key, "' is damaged or not of this key file; using its default and dropping it");
    store_->DeleteKey(stored);
    return std::nullopt;
  }
  // A type mismatch keeps the entry, since the getter of the right type can still read it.
  if ((*plain)[kBoundDigestBytes] != static_cast<unsigned char>(type)) return std::nullopt;
  return std::string(plain->begin() + kBoundDigestBytes + 1, plain->end());
}

bool ProtectedPrefs::GetBool(std::string_view key, bool defaultValue) const {
  auto v = Read(key, 'b');
  return v ? *v == "1" : defaultValue;
}

int ProtectedPrefs::GetInt(std::string_view key, int defaultValue) const {
  auto v = Read(key, 'i');
  int out = 0;
  // Text that does not start with a number, or one out of int range, also gives the default.
  if (!v || std::from_chars(v->data(), v->data() + v->size(), out).ec != std::errc{}) return defaultValue;
  return out;
}

float ProtectedPrefs::GetFloat(std::string_view key, float defaultValue) const {
  auto v = Read(key, 'f');
  if (!v) return defaultValue;
  float out = 0;
  if (std::sscanf(v->c_str(), "%g", &out) != 1) return defaultValue;
  return out;
}

std::string ProtectedPrefs::GetString(std::string_view key, std::string_view defaultValue) const {
  auto v = Read(key, 's');
  return v ? *v : std::string(defaultValue);
}

void ProtectedPrefs::SetBool(std::string_view key, bool value) { Write(key, 'b', value ? "1" : "0"); }
void ProtectedPrefs::SetInt(std::string_view key, int value) { Write(key, 'i', std::to_string(value)); }
void ProtectedPrefs::SetFloat(std::string_view key, float value) {
  char buf[32];
  // Nine significant digits are enough for a float to survive the trip through text: 0.1f is
  // written as 0.100000001 and reads back as the same float.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(value));
  Write(key, 'f', buf);
}
void ProtectedPrefs::SetString(std::string_view key, std::string_view value) { Write(key, 's', value); }

// Looks for the entry without opening it, so it can be true where a getter of another type returns
// its default.
bool ProtectedPrefs::HasKey(std::string_view key) const { return store_->HasKey(StoredKey(key)); }
void ProtectedPrefs::DeleteKey(std::string_view key) { store_->DeleteKey(StoredKey(key)); }
bool ProtectedPrefs::Flush() { return store_->Save(); }

}  // namespace platform
