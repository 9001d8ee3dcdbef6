#include "support/IsolatedHome.h"

#include <unistd.h>

#include <string_view>
#include <system_error>

extern char** environ;

namespace test {

namespace {

// Names whose values a started program must not take from the user.
constexpr std::string_view kReplaced[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                          "ARENA_DATA_DIR"};

bool IsReplaced(std::string_view entry) {
  const std::string_view name = entry.substr(0, entry.find('='));
  for (std::string_view r : kReplaced)
    if (name == r) return true;
  return false;
}

std::vector<std::string> HomeVariables(const std::filesystem::path& home) {
  return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
          "XDG_DATA_HOME=" + (home / ".local" / "share").string(), "XDG_CACHE_HOME=" + (home / ".cache").string()};
}

}  // namespace

std::vector<std::string> IsolatedEnvironment(const std::filesystem::path& home) {
  std::error_code ec;
  std::filesystem::create_directories(home, ec);
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e)
    if (!IsReplaced(*e)) out.emplace_back(*e);
  for (auto& v : HomeVariables(home)) out.push_back(std::move(v));
  return out;
}

std::vector<char*> EnvironmentPointers(std::vector<std::string>& entries) {
  std::vector<char*> out;
  for (auto& e : entries) out.push_back(e.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace test
