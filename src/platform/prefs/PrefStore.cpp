#include "platform/prefs/PrefStore.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/prefs/AtomicFile.h"

namespace platform {
namespace fs = std::filesystem;
using nlohmann::json;
using namespace prefs;

namespace {
constexpr int kFormatVersion = 1;

// JSON has no NaN or infinities; those floats travel as strings.
json FloatToJson(float f) {
  if (std::isnan(f)) return "nan";
  if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
  // Widening to double is exact, so the value narrows back to the same float on load.
  return static_cast<double>(f);
}

bool FloatFromJson(const json& j, float& out) {
  if (j.is_number()) {
    out = static_cast<float>(j.get<double>());
    return true;
  }
  if (!j.is_string()) return false;
  const auto& s = j.get_ref<const std::string&>();
  if (s == "nan") out = std::numeric_limits<float>::quiet_NaN();
  else if (s == "inf") out = std::numeric_limits<float>::infinity();
  else if (s == "-inf") out = -std::numeric_limits<float>::infinity();
  else return false;
  return true;
}
}  // namespace

PrefStore::PrefStore() = default;

PrefStore::PrefStore(fs::path file) : file_(std::move(file)) { Load(); }

PrefStore::~PrefStore() {
  // Last chance to keep changes made since the previous save.
  if (changed_) Save();
}

void PrefStore::Load() {
  RemoveStaleTempFiles(file_);
  std::error_code ec;
  if (!fs::exists(file_, ec) && !ec) {
    openState_ = OpenState::New;
    return;
  }
  const std::uintmax_t bytes = fs::file_size(file_, ec);
  if (!ec && bytes > kMaxFileBytes) {
    SetAside("too large (" + std::to_string(bytes) + " bytes, over the limit of " + std::to_string(kMaxFileBytes) +
             ")");
    return;
  }
  std::string text, error;
  if (!ReadWholeFile(file_, text, &error)) {
    SetAside("unreadable (" + error + ")");
    return;
  }
  std::vector<std::string> bad;
  if (!Parse(text, error, bad)) {
    values_.clear();
    SetAside(error);
    return;
  }
  if (!bad.empty()) {
    std::string reason = std::to_string(bad.size()) + " bad entr" + (bad.size() == 1 ? "y" : "ies") + " (" + bad[0];
    reason += bad.size() > 1 ? ", ...)" : ")";
    SetAside("damaged: " + reason + ", dropped", true);
    return;
  }
  openState_ = OpenState::Loaded;
}

// Reads the entries; false (with the reason) when the document as a whole is
// not a store or holds too many entries. A bad entry is skipped and named in
// `badEntries`.
bool PrefStore::Parse(const std::string& text, std::string& error, std::vector<std::string>& badEntries) {
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "corrupt (not a JSON object)";
    return false;
  }
  auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) {
    error = "corrupt (no entries)";
    return false;
  }
  if (entries->size() > kMaxEntries) {
    error = "too large (" + std::to_string(entries->size()) + " entries, over the limit of " +
            std::to_string(kMaxEntries) + ")";
    return false;
  }
  for (auto& [key, entry] : entries->items()) {
    if (!entry.is_object() || entry.size() != 1) {
      badEntries.push_back("malformed entry '" + key + "'");
      continue;
    }
    auto [type, v] = *entry.items().begin();
    if (type == "int" && v.is_number_integer()) {
      const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                               : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                     v.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!fits) badEntries.push_back("int out of range at '" + key + "'");
      else values_[key] = static_cast<int>(v.get<std::int64_t>());
    } else if (type == "int" && v.is_number_float()) {
      badEntries.push_back("int out of range at '" + key + "'");
    } else if (type == "float") {
      float f = 0;
      if (FloatFromJson(v, f)) values_[key] = f;
      else badEntries.push_back("bad float at '" + key + "'");
    } else if (type == "string" && v.is_string()) {
      values_[key] = v.get<std::string>();
    } else {
      badEntries.push_back("malformed entry '" + key + "'");
    }
  }
  return true;
}

void PrefStore::SetAside(const std::string& reason, bool keepGood) {
  const auto stamp =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::error_code ec;
  fs::path aside;
  for (int n = 0; n < 100; ++n) {
    aside = file_;
    aside += ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
    if (!fs::exists(aside, ec)) break;
  }
  // With good entries loaded the file stays in place until the next save
  // replaces it: a crash before that still finds them.
  if (keepGood) fs::copy_file(file_, aside, ec);
  else fs::rename(file_, aside, ec);
  if (ec) {
    // Never overwrite what we could neither read nor move away.
    log::Error("Preference store '", file_.string(), "' is ", reason, " and cannot be set aside (", ec.message(),
               keepGood ? "); running with its good entries, not saved"
                        : "); running with an empty store that will not be saved");
    openState_ = OpenState::ReadOnly;
    return;
  }
  setAside_ = aside;
  openState_ = OpenState::Recovered;
  changed_ = keepGood;  // the next save writes the good entries alone
  log::Warn("Preference store '", file_.string(), "' is ", reason, "; kept as '", aside.string(),
            keepGood ? "', going on with its good entries" : "', starting with an empty store");
}

std::string PrefStore::Serialize() const {
  json entries = json::object();
  for (const auto& [key, v] : values_) {
    if (const int* i = std::get_if<int>(&v)) entries[key] = {{"int", *i}};
    else if (const float* f = std::get_if<float>(&v)) entries[key] = {{"float", FloatToJson(*f)}};
    else entries[key] = {{"string", std::get<std::string>(v)}};
  }
  json doc = {{"version", kFormatVersion}, {"entries", std::move(entries)}};
  // Invalid UTF-8 in a string is replaced rather than making the save fail.
  return doc.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

bool PrefStore::Save() {
  if (openState_ == OpenState::InMemory) {
    changed_ = false;
    return true;
  }
  if (openState_ == OpenState::ReadOnly) return false;
  std::string error;
  AtomicWriteOptions options;
  options.beforeRename = beforeRename_;
  const std::string text = Serialize();
  const bool tooLarge = text.size() > kMaxFileBytes || values_.size() > kMaxEntries;
  if (tooLarge)
    error = "the store would hold " + std::to_string(values_.size()) + " entries in " + std::to_string(text.size()) +
            " bytes, over its limit of " + std::to_string(kMaxEntries) + " entries or " +
            std::to_string(kMaxFileBytes) + " bytes";
  if (tooLarge || !WriteFileAtomically(file_, text, &error, options)) {
    if (!failing_) log::Error("Cannot save preference store '", file_.string(), "': ", error);
    if (!failing_) failureTaken_ = false;
    failing_ = true;
    failure_ = error;
    return false;
  }
  if (failing_) log::Info("Preference store '", file_.string(), "' saved again");
  failing_ = false;
  changed_ = false;
  return true;
}

// Hands out the failure once per run of failed saves, with the most recent error text. It returns
// an empty string when saving works or the failure was already taken.
std::string PrefStore::TakeSaveFailure() {
  if (!failing_ || failureTaken_) return {};
  failureTaken_ = true;
  return failure_;
}

std::vector<std::string> PrefStore::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

// Storing an equal value does not mark the store as changed, which spares a save. Equality
// includes the type, so replacing int 1 with float 1 is a change; NaN differs even from itself and
// so counts as a change each time.
void PrefStore::Put(std::string_view key, Value v) {
  auto it = values_.find(key);
  if (it == values_.end()) values_.emplace(std::string(key), std::move(v));
  else if (it->second == v) return;
  else it->second = std::move(v);
  changed_ = true;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  // A value stored under another type is not converted: asking for an int where a float is stored
  // gives the default. The other getters work the same way.
  return v ? *v : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void PrefStore::SetInt(std::string_view key, int value) { Put(key, value); }
void PrefStore::SetFloat(std::string_view key, float value) { Put(key, value); }
void PrefStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Deleting a key that is absent changes nothing, so no save is triggered.
  if (it == values_.end()) return;
  values_.erase(it);
  changed_ = true;
}

void PrefStore::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  changed_ = true;
}

}  // namespace platform
