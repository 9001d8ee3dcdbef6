#pragma once
// Opens a web address in the desktop's browser (xdg-open), started directly
// with the address as its one argument: no shell ever sees the text. Only
// plain http and https addresses are opened. Tests replace the launcher.
#include <functional>
#include <string>
#include <string_view>

namespace Morvet {

class SystemBrowser {
 public:
  // Starts a program with its arguments; true when it was started.
  using Launcher = std::function<bool(const std::string& program, const std::string& argument)>;

  SystemBrowser();
  // False (logged) for an address that is not a safe http(s) address or
  // when the browser could not be started.
  bool Open(const std::string& url) const;
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

 private:
  Launcher launcher_;
};

// An absolute http:// or https:// address with a host, no spaces or control
// characters, and not starting with '-' (never read as an option).
bool IsSafeWebAddress(std::string_view url);

// Starts `program` (looked up on PATH) with one argument, without a shell, and
// does not wait for it; the child is reaped in the background.
bool SpawnDetached(const std::string& program, const std::string& argument);

}  // namespace Morvet
