#pragma once
// Which file of a web root answers an HTTP GET: the path's file under the
// root (index.html for a directory path), its precompressed NAME.gz sibling
// when the browser takes gzip, and the MIME type of the name asked for.
// Nothing outside the root is ever answered ("..", symlinks leading out).
#include <optional>
#include <string>

namespace net {

struct WebFile {
  std::string path;  // the file to send, resolved
  std::string mime;
  bool gzip = false;  // `path` is the NAME.gz sibling: send it with Content-Encoding: gzip
};

// `root` is the web root (resolved), `urlPath` the request's decoded path.
std::optional<WebFile> ResolveWebFile(const std::string& root, const std::string& urlPath, bool acceptsGzip);
// True when an Accept-Encoding header's value takes gzip.
bool AcceptsGzip(const std::string& acceptEncoding);
// The MIME type served for a file name.
std::string MimeType(const std::string& name);

}  // namespace net
