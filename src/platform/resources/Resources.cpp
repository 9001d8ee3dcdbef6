/*
 * Finds resource files under a root folder and reads them whole as text. Loading and existence
 * checks both go through Resolve, so the path rules live there alone.
 */
#include "platform/resources/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace platform {

std::filesystem::path Resources::DefaultRoot() {
  if (const char* env = std::getenv("ARENA_CONTENT"); env && *env) return env;
#ifdef ARENA_CONTENT_DIR
  return ARENA_CONTENT_DIR;
#else
  return "content";
#endif
}

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) const {
  std::filesystem::path rel(path);
  // Joining an absolute path to the root would drop the root altogether.
  if (path.empty() || rel.is_absolute()) return std::nullopt;
  for (auto& part : rel)
    if (part == "..") return std::nullopt;
  // Order matters: the exact name wins, then ".svg" comes before ".png" when both exist.
  static const char* kExtensions[] = {"", ".txt", ".json", ".svg", ".png", ".wav", ".ogg"};
  for (const char* ext : kExtensions) {
    std::filesystem::path candidate = root_ / (std::string(path) + ext);
    // With the error code a failed file check counts as "not found" instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
  auto full = Resolve(path);
  if (!full) {
    log::Warn("resource \"", path, "\" not found under ", root_.string());
    return std::nullopt;
  }
  std::ifstream in(*full, std::ios::binary);
  if (!in) {
    log::Warn("resource \"", path, "\" could not be read");
    return std::nullopt;
  }
  std::ostringstream buf;
  // An empty file gives an empty string, not nullopt.
  buf << in.rdbuf();
  return buf.str();
}

}  // namespace platform
