#pragma once
// Command-line options declared in a table (name, value name, help), so
// parsing and --help come from one place. "--name value" and "--name=value"
// are both accepted; repeated options keep every value.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct OptionDef {
  std::string name;       // without the leading "--"
  std::string valueName;  // empty: a flag without value
  std::string help;
};

class CommandLine {
 public:
  explicit CommandLine(std::vector<OptionDef> options) : defs_(std::move(options)) {}

  // False with a message for an unknown option, a missing value or a stray
  // argument.
  bool Parse(int argc, const char* const* argv, std::string* error);

  bool Has(std::string_view name) const { return values_.find(name) != values_.end(); }
  // Last value given, if any.
  std::optional<std::string> Value(std::string_view name) const;
  std::vector<std::string> Values(std::string_view name) const;
  // Integer value; false with a message when it is not a number in range.
  bool IntValue(std::string_view name, long long min, long long max, long long& out, std::string* error) const;

  std::string Usage(std::string_view program, std::string_view summary) const;

 private:
  const OptionDef* Find(std::string_view name) const;
  std::vector<OptionDef> defs_;
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

}  // namespace platform
