#pragma once
// Text and picture resources by path, relative to the content folder
// (content/ of the source tree, ARENA_CONTENT, or --content).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Resources {
 public:
  // The content root in use by default: $ARENA_CONTENT if set, else the
  // content folder of the build.
  static std::filesystem::path DefaultRoot();

  explicit Resources(std::filesystem::path root = DefaultRoot()) : root_(std::move(root)) {}
  const std::filesystem::path& root() const { return root_; }
  void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

  // Full path of a resource: the path itself, or with one of the known
  // extensions appended (".txt", ".json", ".svg", ".png", ".wav", ".ogg").
  // Paths that climb out of the root ("..", absolute) are refused.
  std::optional<std::filesystem::path> Resolve(std::string_view path) const;
  // A text resource, or nothing when it is missing or unreadable (logged).
  std::optional<std::string> LoadText(std::string_view path) const;
  bool Exists(std::string_view path) const { return Resolve(path).has_value(); }

 private:
  std::filesystem::path root_;
};

}  // namespace platform
