#include "view/menu/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "platform/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

extern char** environ;

namespace Morvet {

SystemBrowser::SystemBrowser() : launcher_(SpawnDetached) {}

bool IsSafeWebAddress(std::string_view url) {
  std::string_view rest;
  auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    rest = url.substr(prefix.size());
    return true;
  };
  if (!starts("https://") && !starts("http://")) return false;
  if (rest.empty() || rest.front() == '/' || rest.front() == '-') return false;
  // Reading bytes as unsigned lets those above 0x7f through; as negative chars they would fall
  // under 0x20 and be refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
  return true;
}

bool SpawnDetached(const std::string& program, const std::string& argument) {
#ifdef __EMSCRIPTEN__
  // In the browser the address opens in a new tab; there is no program to start.
  (void)program;
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, argument.c_str());
  return true;
#else
  std::string prog = program;
  std::string arg = argument;
  char* argv[] = {prog.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
#endif
}

bool SystemBrowser::Open(const std::string& url) const {
  if (!IsSafeWebAddress(url)) {
    platform::log::Error("SystemBrowser: refusing to open \"", url, "\" (not a plain http or https address)");
    return false;
  }
  if (!launcher_ || !launcher_("xdg-open", url)) {
    platform::log::Error("SystemBrowser: cannot start xdg-open for ", url);
    return false;
  }
  platform::log::Info("SystemBrowser: opened ", url);
  return true;
}

}  // namespace Morvet
