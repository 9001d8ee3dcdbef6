#include "platform/prefs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace platform::prefs {
namespace fs = std::filesystem;

namespace {
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A write may take only part of the data: if 4 of 10 bytes go out, the loop continues with the
// remaining 6. A call interrupted by a signal is simply repeated.
bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// A rename is recorded in the directory, so that has to be flushed too. This is best effort, as
// the new content is already in place.
void SyncDirectory(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

bool WriteFileAtomically(const fs::path& target, std::string_view data, std::string* error,
                         const AtomicWriteOptions& options) {
  std::string tmpl = target.string() + std::string(kTempInfix) + "XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    if (error) *error = Errno("cannot create temporary file");
    return false;
  }
  const fs::path tmp(name.data());
  auto fail = [&](std::string why) {
    ::close(fd);
    ::unlink(tmp.c_str());
    if (error) *error = std::move(why);
    return false;
  };
  ::fchmod(fd, static_cast<mode_t>(options.perms));
  if (!WriteAll(fd, data)) return fail(Errno("write failed"));
  if (::fsync(fd) != 0) return fail(Errno("flush failed"));
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    if (error) *error = Errno("close failed");
    return false;
  }
  if (options.beforeRename) options.beforeRename();
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    std::string why = Errno("rename failed");
    ::unlink(tmp.c_str());
    if (error) *error = why;
    return false;
  }
  SyncDirectory(target.parent_path());
#ifdef __EMSCRIPTEN__
  // In the browser the folder lives in memory; the page copies it to the
  // browser's storage (IndexedDB), which keeps it across reloads.
  EM_ASM({
    if (Module.arenaPersist) Module.arenaPersist();
  });
#endif
  return true;
}

int RemoveStaleTempFiles(const fs::path& target) {
  std::error_code ec;
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string prefix = target.filename().string() + std::string(kTempInfix);
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string fname = it->path().filename().string();
    // A name equal to the bare prefix has no random suffix and is left alone.
    if (fname.size() > prefix.size() && fname.compare(0, prefix.size(), prefix) == 0) {
      if (fs::remove(it->path(), ec)) ++removed;
    }
  }
  return removed;
}

bool ReadWholeFile(const fs::path& path, std::string& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = Errno("cannot open");
    return false;
  }
  std::ostringstream buf;
  // For an empty file this sets the fail bit on buf, not on in, so the result is an empty string
  // and not an error.
  buf << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "read failed";
    return false;
  }
  out = std::move(buf).str();
  return true;
}

}  // namespace platform::prefs
