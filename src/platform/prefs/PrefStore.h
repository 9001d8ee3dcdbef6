#pragma once
// The persistent key/value preference store of one client: ints, floats and
// strings under text keys, kept in one JSON file in the user's data folder.
//
// Writes mark the store changed; Save() (also run by the destructor, and by
// the frame loop through SaveIfChanged) replaces the file atomically, so a
// crash never leaves a half-written or empty store. A corrupt or unreadable
// file, or one past the size limit, is renamed aside
// ("prefs.json.corrupt-<time>"), logged, and the store starts empty; a file
// with some bad entries is copied aside the same way and every good entry is
// kept. The game goes on.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class PrefStore {
 public:
  static constexpr const char* kFileName = "prefs.json";
  // The largest store file read or written, and the most entries it holds.
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
  static constexpr std::size_t kMaxEntries = 20000;

  enum class OpenState {
    InMemory,   // no file: nothing is persisted
    New,        // the file did not exist yet
    Loaded,     // the file was read
    Recovered,  // the file was corrupt, unreadable or too large (or had bad entries) and was set aside
    ReadOnly,   // the file could not be read nor set aside: never overwritten
  };

  // A store that lives only in memory.
  PrefStore();
  // Opens the store file `file` (created on the first save).
  explicit PrefStore(std::filesystem::path file);
  // The store file inside a data folder.
  static std::filesystem::path FileIn(const std::filesystem::path& dataDir) { return dataDir / kFileName; }
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // A key holds one type; reading it as another type gives the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  std::size_t size() const { return values_.size(); }
  std::vector<std::string> Keys() const;

  // Writes the file now if anything changed. False when it failed (logged
  // once per run of failures); the changes stay pending and the next save
  // retries.
  bool Save();
  // The reason saving fails, once per run of failures (then empty until a
  // save succeeds and another fails): for telling the player once.
  std::string TakeSaveFailure();
  bool SaveIfChanged() { return changed_ ? Save() : true; }
  bool changed() const { return changed_; }

  OpenState openState() const { return openState_; }
  const std::filesystem::path& file() const { return file_; }
  // Where a corrupt file was set aside (empty when none was).
  const std::filesystem::path& setAsidePath() const { return setAside_; }

  // Runs inside the next saves between writing the new file and putting it in
  // place; throwing from it stands for a crash at that moment.
  void SetBeforeRenameHookForTesting(std::function<void()> hook) { beforeRename_ = std::move(hook); }

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  bool Parse(const std::string& text, std::string& error, std::vector<std::string>& badEntries);
  // Moves the file aside (or copies it, with `keepGood`: its good entries were loaded).
  void SetAside(const std::string& reason, bool keepGood = false);
  std::string Serialize() const;
  void Put(std::string_view key, Value v);

  std::filesystem::path file_;
  std::filesystem::path setAside_;
  std::map<std::string, Value, std::less<>> values_;
  OpenState openState_ = OpenState::InMemory;
  bool changed_ = false;
  bool failing_ = false, failureTaken_ = false;
  std::string failure_;
  std::function<void()> beforeRename_;
};

}  // namespace platform
