/*
 * Picks the per-user data folder from the first source that gives one and creates it when needed.
 * Resolving touches no files; EnsureDataDir does that.
 */
#include "platform/prefs/DataDir.h"

#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"

namespace platform::prefs {
namespace fs = std::filesystem;

namespace {
const char* NonEmptyEnv(const char* name) {
  // A variable that is set but empty counts as unset, so the search moves on.
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}
}  // namespace

fs::path ResolveDataDir(std::string_view explicitDir) {
  if (!explicitDir.empty()) return fs::path(explicitDir);
  if (const char* env = NonEmptyEnv(kDataDirEnv)) return fs::path(env);
  // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "arena";
  if (const char* home = NonEmptyEnv("HOME")) return fs::path(home) / ".local" / "share" / "arena";
  return fs::current_path() / ".arena-data";
}

bool EnsureDataDir(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  fs::create_directories(dir, ec);
  if (ec) {
    log::Error("Cannot create data folder '", dir.string(), "': ", ec.message());
    return false;
  }
  // Reached only for a folder that did not exist before; an existing one keeps its permissions.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  return true;
}

}  // namespace platform::prefs
