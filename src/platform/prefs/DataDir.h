#pragma once
// Where a client keeps its per-user files (preference store, key file).
// Order: an explicit directory (the --data-dir option), the ARENA_DATA_DIR
// environment variable, $XDG_DATA_HOME/arena, ~/.local/share/arena.
#include <filesystem>
#include <string_view>

namespace platform::prefs {

inline constexpr const char* kDataDirEnv = "ARENA_DATA_DIR";

// Resolves the data folder; `explicitDir` wins when non-empty.
std::filesystem::path ResolveDataDir(std::string_view explicitDir = {});

// Creates the folder (and parents) readable only by the user when it is new.
// Returns false (and logs) when it cannot be created.
bool EnsureDataDir(const std::filesystem::path& dir);

}  // namespace platform::prefs
