/*
 * Turns the argument array into lists of values per option, checked against the option table.
 * Parse looks each name up with Find and fills values_; Value, Values and IntValue only read that
 * map, so they find nothing until Parse has run. Usage prints the same table as help text.
 */
#include "platform/app/CommandLine.h"

#include <charconv>
#include <sstream>

namespace platform {

const OptionDef* CommandLine::Find(std::string_view name) const {
  for (auto& d : defs_)
    if (d.name == name) return &d;
  return nullptr;
}

// Stops at the first bad argument; options stored before it stay in values_. Errors are written
// only when error is not null.
bool CommandLine::Parse(int argc, const char* const* argv, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.size() < 3 || arg.substr(0, 2) != "--") {
      if (error) *error = "unexpected argument \"" + std::string(arg) + "\"";
      return false;
    }
    arg.remove_prefix(2);
    std::optional<std::string> inlineValue;
    // Only the first '=' splits, so "--a=b=c" is option "a" with value "b=c", and "--a=" gives an
    // empty value.
    if (auto eq = arg.find('='); eq != std::string_view::npos) {
      inlineValue = std::string(arg.substr(eq + 1));
      arg = arg.substr(0, eq);
    }
    const OptionDef* def = Find(arg);
    if (!def) {
      if (error) *error = "unknown option --" + std::string(arg);
      return false;
    }
    std::string value;
    if (!def->valueName.empty()) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < argc) {
        // The next argument is taken as it stands, even if it begins with "--", and the increment
        // keeps the loop from parsing it again.
        value = argv[++i];
      } else {
        if (error) *error = "option --" + def->name + " needs a value (" + def->valueName + ")";
        return false;
      }
    } else if (inlineValue) {
      if (error) *error = "option --" + def->name + " takes no value";
      return false;
    }
    // A flag stores an empty string, which is what makes Has true for it.
    values_[def->name].push_back(value);
  }
  return true;
}

std::optional<std::string> CommandLine::Value(std::string_view name) const {
  auto it = values_.find(name);
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

std::vector<std::string> CommandLine::Values(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

bool CommandLine::IntValue(std::string_view name, long long min, long long max, long long& out,
                           std::string* error) const {
  auto v = Value(name);
  // An absent option counts as success and leaves out untouched, so the caller can preset a
  // default.
  if (!v) return true;
  long long parsed = 0;
  auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), parsed);
  // The end pointer check rejects trailing text: "12x" parses as 12 but stops before the x.
  if (ec != std::errc() || p != v->data() + v->size() || parsed < min || parsed > max) {
    if (error) {
      *error = "option --" + std::string(name) + " expects a whole number from " + std::to_string(min) + " to " +
               std::to_string(max) + ", got \"" + *v + "\"";
    }
    return false;
  }
  out = parsed;
  return true;
}

std::string CommandLine::Usage(std::string_view program, std::string_view summary) const {
  std::ostringstream out;
  out << "Usage: " << program << " [options]\n" << summary << "\n\nOptions:\n";
  for (auto& d : defs_) {
    std::string left = "  --" + d.name + (d.valueName.empty() ? "" : " " + d.valueName);
    out << left;
    // Help starts at column 28; an option text of 28 characters or more pushes it to the next
    // line.
    if (left.size() < 28) out << std::string(28 - left.size(), ' ');
    else out << "\n" << std::string(28, ' ');
    out << d.help << "\n";
  }
  return out.str();
}

}  // namespace platform
