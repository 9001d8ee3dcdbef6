#pragma once
// Protected values on top of the preference store: each value is kept under a
// keyed digest of its key (libsodium generic hash) and enciphered (libsodium
// secret box, fresh nonce per write). The secret is not part of the program:
// it is generated on first use and kept in a key file in the user's data
// folder, readable only by the user. Values are read back only through this
// accessor; one that cannot be deciphered reads as the default.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PrefStore;

class ProtectedPrefs {
 public:
  static constexpr const char* kKeyFileName = "prefs.key";
  static constexpr std::size_t kSecretSize = 32;

  // Uses `store` for the values and the secret in `keyFile`; an empty path
  // keeps a secret for this process only (in-memory stores, tests).
  ProtectedPrefs(PrefStore& store, std::filesystem::path keyFile);
  static std::filesystem::path KeyFileIn(const std::filesystem::path& dataDir) { return dataDir / kKeyFileName; }

  bool GetBool(std::string_view key, bool defaultValue = false) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetBool(std::string_view key, bool value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);

  // The store key under which `key` is kept (a hex digest).
  std::string StoredKey(std::string_view key) const;
  // Persists the underlying store now.
  bool Flush();
  PrefStore& store() const { return *store_; }

 private:
  std::optional<std::string> Read(std::string_view key, char type) const;
  // The plaintext under store key `stored`, when this secret opens it and it is bound to that key.
  std::optional<std::vector<unsigned char>> Open(const std::string& stored) const;
  void Write(std::string_view key, char type, std::string_view payload);
  void LoadOrCreateSecret(const std::filesystem::path& keyFile);
  void DropUnreadable(const std::filesystem::path& keyFile);

  PrefStore* store_;
  std::array<unsigned char, 32> digestKey_{};
  std::array<unsigned char, 32> cipherKey_{};
};

}  // namespace platform
