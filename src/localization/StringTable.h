#pragma once
// The string-table text format: one "key=value" or "key<TAB>value" entry per
// line. Lines end with "\r\n", "\n\r" or "\n"; empty lines are dropped. Each
// line is split at its first tab or '=' and both parts are trimmed; lines
// without either are ignored. Inside a value, backslash-n stands for a line
// break (converted when the value is put on a label, not on lookup).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Morvet::Localization {

struct StringTableEntry {
  std::string key;
  std::string value;
  bool operator==(const StringTableEntry&) const = default;
};

struct ParsedStringTable {
  std::vector<StringTableEntry> entries;  // in file order, keys unique
  std::vector<std::string> problems;      // duplicate or empty keys (skipped), for the log
};

// Splits the text into entries. A leading UTF-8 byte-order mark is skipped.
// A key seen twice keeps its first value.
ParsedStringTable ParseStringTable(std::string_view text);

// Splits text into lines at "\r\n", "\n\r" and "\n", dropping empty lines.
std::vector<std::string_view> SplitTableLines(std::string_view text);

// The value with every backslash-n replaced by a line break.
std::string WithLineBreaks(std::string_view value);

}  // namespace Morvet::Localization
