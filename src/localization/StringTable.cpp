/*
 * Turns the text of a string table into unique key and value pairs. The text is first cut into
 * line views, then each line is split, trimmed and checked, with skipped entries reported as
 * problems instead of stopping the parse. Line breaks inside values are converted separately, when
 * a label needs them.
 */
#include "localization/StringTable.h"

#include <unordered_set>

#include "platform/core/Strings.h"

namespace Morvet::Localization {

using platform::Trim;

// The returned views point into the given text, which must outlive them.
std::vector<std::string_view> SplitTableLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  auto push = [&](std::size_t end) {
    if (end > start) lines.push_back(text.substr(start, end - start));
  };
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    std::size_t sepLen = 0;
    // Pairs are tested before the single newline so that both characters go at once: in "a\r\nb"
    // the break at index 1 moves the start to 3.
    if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) sepLen = 2;
    else if (c == '\n') sepLen = 1;
    if (sepLen) {
      push(i);
      i += sepLen;
      start = i;
    } else {
      ++i;
    }
  }
  // The last line may have no line end, so it is added here.
  push(text.size());
  return lines;
}

ParsedStringTable ParseStringTable(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  ParsedStringTable out;
  std::unordered_set<std::string> seen;
  for (std::string_view line : SplitTableLines(text)) {
    // Only the first separator counts: "a=b=c" gives key "a" and value "b=c".
    auto sep = line.find_first_of("\t=");
    if (sep == std::string_view::npos) continue;
    std::string key(Trim(line.substr(0, sep)));
    std::string value(Trim(line.substr(sep + 1)));
    if (key.empty()) {
      out.problems.push_back("entry without a key: '" + std::string(line) + "'");
      continue;
    }
    if (!seen.insert(key).second) {
      out.problems.push_back("key '" + key + "' appears more than once; the first entry is used");
      continue;
    }
    out.entries.push_back({std::move(key), std::move(value)});
  }
  return out;
}

std::string WithLineBreaks(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end is copied as it is. There is no escape for a literal
    // backslash-n: of two backslashes before an n, the first is kept and the second still forms
    // the break.
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += value[i];
    }
  }
  return out;
}

}  // namespace Morvet::Localization
