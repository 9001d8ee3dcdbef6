#pragma once
// Opens a client's persistent storage: the data folder, the preference store
// in it and the protected accessor with its key file, as services of the
// client's context. Without a call to OpenClientStorage a context gets an
// in-memory store (nothing persists), which is what most tests want.
#include <filesystem>
#include <string_view>

namespace platform {

class Context;
class PrefStore;
class ProtectedPrefs;

// The client's data folder; empty when the client keeps nothing on disk.
struct DataFolder {
  std::filesystem::path dir;
};

// Resolves the folder (see prefs::ResolveDataDir: `explicitDir` is the
// --data-dir option), creates it, and installs DataFolder, PrefStore and
// ProtectedPrefs in `ctx`; the store then saves itself at the end of every
// frame in which it changed, and when the client ends. Falls back to an
// in-memory store (logged) when the folder cannot be created. Returns the store.
PrefStore& OpenClientStorage(Context& ctx, std::string_view explicitDir = {});

// The context's protected accessor (created over its store on first use).
ProtectedPrefs& ProtectedPrefsOf(Context& ctx);

}  // namespace platform
