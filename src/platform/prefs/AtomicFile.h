#pragma once
// Replaces a file's content so that a crash at any moment leaves either the
// old or the new content, never a mix or an empty file: the bytes go to a
// fresh temporary file beside the target, are flushed to disk, and the
// temporary file is renamed over the target.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform::prefs {

// Prefix of the temporary files (target name + this + random suffix).
inline constexpr std::string_view kTempInfix = ".tmp-";

struct AtomicWriteOptions {
  // Permissions of a newly written file (default: user read/write only).
  std::filesystem::perms perms = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  // Runs after the data is on disk and before the rename. Tests throw from it
  // to stand for a process killed at that moment.
  std::function<void()> beforeRename;
};

// Returns false and sets `error` when the file could not be replaced; the
// previous content is then untouched.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view data, std::string* error = nullptr,
                         const AtomicWriteOptions& options = {});

// Removes temporary files left next to `target` by writes that never reached
// their rename. Returns how many were removed.
int RemoveStaleTempFiles(const std::filesystem::path& target);

// Reads a whole file. Returns false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error = nullptr);

}  // namespace platform::prefs
