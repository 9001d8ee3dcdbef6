#include "net/WebFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <utility>

namespace net {
namespace {

// The resolved path of an existing regular file inside `root`, or nullopt.
std::optional<std::string> FileInside(const std::string& root, const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return std::nullopt;
  const std::string full = resolved;
  if (full.size() <= root.size() || full.compare(0, root.size(), root) != 0 || full[root.size()] != '/')
    return std::nullopt;
  struct stat st {};
  if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return full;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::string MimeType(const std::string& name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".wasm", "application/wasm"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
  };
  const std::string lower = Lower(name);
  for (const auto& [ext, type] : kTypes) {
    const std::string e = ext;
    if (lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0) return type;
  }
  return "application/octet-stream";
}

bool AcceptsGzip(const std::string& acceptEncoding) {
  // A list of "coding[;q=value]" items; gzip or * with a non-zero weight.
  const std::string value = Lower(acceptEncoding);
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    std::string item = value.substr(start, end - start);
    item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
    const std::size_t semi = item.find(';');
    const std::string coding = item.substr(0, semi);
    if (coding == "gzip" || coding == "*") {
      if (semi == std::string::npos) return true;
      const std::string params = item.substr(semi + 1);
      if (params.rfind("q=", 0) != 0) return true;
      return std::strtod(params.c_str() + 2, nullptr) > 0;
    }
    start = end + 1;
  }
  return false;
}

std::optional<WebFile> ResolveWebFile(const std::string& root, const std::string& urlPath, bool acceptsGzip) {
  if (root.empty() || urlPath.empty() || urlPath[0] != '/') return std::nullopt;
  std::string path = urlPath.substr(0, urlPath.find('?'));
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return std::nullopt;
  // No ".." segment, whatever realpath would make of it.
  for (std::size_t start = 1; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return std::nullopt;
    start = end + 1;
  }
  if (path.back() == '/') path += "index.html";
  const auto file = FileInside(root, root + path);
  if (!file) return std::nullopt;
  WebFile web{*file, MimeType(path), false};
  if (acceptsGzip) {
    if (auto packed = FileInside(root, root + path + ".gz")) {
      web.path = *packed;
      web.gzip = true;
    }
  }
  return web;
}

}  // namespace net
