#include "platform/settings/Settings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Strings.h"

namespace platform {
namespace {
struct Entry {
  std::string group;
  SettingDef def;
  bool checked;  // declared by a table with a check of its defaults
};
std::mutex gMutex;
std::vector<Entry>& Table() {
  static std::vector<Entry> table;
  return table;
}
std::vector<std::pair<const void*, DefaultsCheck>>& Checks() {
  static std::vector<std::pair<const void*, DefaultsCheck>> checks;
  return checks;
}

const char* TypeName(const SettingValue& v) {
  // The numbers follow the order of types in SettingValue. Set and HelpText count on the same
  // order.
  switch (v.index()) {
    case 0: return "bool";
    case 1: return "int";
    case 2: return "float";
    default: return "string";
  }
}

}  // namespace

std::string SettingText(const SettingValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&v)) {
    std::ostringstream o;
    o << *f;
    return o.str();
  }
  return "\"" + std::get<std::string>(v) + "\"";
}

void SettingsRegistry::Declare(std::string_view group, const std::vector<SettingDef>& table, const void* owner,
                               DefaultsCheck check) {
  std::lock_guard lock(gMutex);
  for (auto& def : table) {
    bool known = false;
    for (auto& e : Table()) known = known || e.def.name == def.name;
    if (!known) Table().push_back(Entry{std::string(group), def, static_cast<bool>(check)});
  }
  if (!check) return;
  for (auto& [known, _] : Checks())
    if (known == owner) return;
  Checks().emplace_back(owner, std::move(check));
}

std::vector<std::string> SettingsRegistry::CheckDefaults() {
  std::vector<std::pair<const void*, DefaultsCheck>> checks;
  std::vector<std::string> problems;
  {
    std::lock_guard lock(gMutex);
    checks = Checks();
    for (const Entry& e : Table())
      if (!e.checked) problems.push_back(e.def.name + ": declared outside a table, so its default is not checked");
  }
  for (const auto& [owner, check] : checks)
    for (std::string& p : check()) problems.push_back(std::move(p));
  return problems;
}

const SettingDef* SettingsRegistry::Find(std::string_view name) {
  std::lock_guard lock(gMutex);
  for (auto& e : Table())
    if (e.def.name == name) return &e.def;
  return nullptr;
}

std::string SettingsRegistry::HelpText() {
  std::lock_guard lock(gMutex);
  std::ostringstream out;
  std::string group;
  for (auto& e : Table()) {
    if (e.group != group) {
      group = e.group;
      out << "\n  [" << group << "]\n";
    }
    out << "    " << e.def.name << " (" << TypeName(e.def.defaultValue) << ", default "
        << SettingText(e.def.defaultValue);
    if (e.def.defaultValue.index() == 1 || e.def.defaultValue.index() == 2) {
      if (e.def.min > -1e29) out << ", min " << e.def.min;
      if (e.def.max < 1e29) out << ", max " << e.def.max;
    }
    if (!e.def.choices.empty()) {
      out << ", one of";
      for (const std::string& c : e.def.choices) out << " " << SettingText(c);
    }
    out << ")\n        " << e.def.help << "\n";
  }
  return out.str();
}

bool Settings::Set(std::string_view name, std::string_view text, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::string(name) + ": " + why;
    return false;
  };
  const SettingDef* def = SettingsRegistry::Find(name);
  if (!def) return fail("unknown setting");
  auto outOfRange = [&] {
    std::ostringstream o;
    o << "out of range (" << def->min << " to " << def->max << ")";
    return fail(o.str());
  };
  text = Trim(text);
  SettingValue value;
  switch (def->defaultValue.index()) {
    case 0:
      if (text == "true" || text == "1" || text == "on" || text == "yes") value = true;
      else if (text == "false" || text == "0" || text == "off" || text == "no") value = false;
      else return fail("expected true or false, got \"" + std::string(text) + "\"");
      break;
    case 1: {
      int v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec != std::errc() || p != text.data() + text.size())
        return fail("expected an integer, got \"" + std::string(text) + "\"");
      if (v < def->min || v > def->max) return outOfRange();
      value = v;
      break;
    }
    case 2: {
      float v = 0;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
      if (ec != std::errc() || p != text.data() + text.size())
        return fail("expected a number, got \"" + std::string(text) + "\"");
      if (v < def->min || v > def->max) return outOfRange();
      value = v;
      break;
    }
    default: {
      std::string s(text);
      if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
      if (!def->choices.empty() && std::find(def->choices.begin(), def->choices.end(), s) == def->choices.end()) {
        std::string list;
        for (const std::string& c : def->choices) list += (list.empty() ? "" : ", ") + (c.empty() ? "\"\"" : c);
        return fail("expected one of " + list + ", got \"" + s + "\"");
      }
      value = s;
    }
  }
  values_[std::string(name)] = std::move(value);
  return true;
}

bool Settings::SetAssignment(std::string_view assignment, std::string* error) {
  // Splits at the first '=', so "a=b=c" gives a the value "b=c".
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    if (error) *error = "expected name=value, got \"" + std::string(assignment) + "\"";
    return false;
  }
  return Set(Trim(assignment.substr(0, eq)), assignment.substr(eq + 1), error);
}

bool Settings::LoadFile(const std::string& path, std::vector<std::string>* errors) {
  std::ifstream in(path);
  if (!in) return true;
  bool ok = true;
  std::string line;
  // Blank and comment lines are counted too, so the number matches the line in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    std::string_view s = Trim(line);
    if (s.empty() || s.front() == '#') continue;
    std::string error;
    if (!SetAssignment(s, &error)) {
      ok = false;
      std::string msg = path + ":" + std::to_string(number) + ": " + error;
      log::Warn("settings: ", msg);
      if (errors) errors->push_back(msg);
    }
  }
  return ok;
}

SettingValue Settings::Value(std::string_view name) const {
  if (auto it = values_.find(name); it != values_.end()) return it->second;
  if (const SettingDef* def = SettingsRegistry::Find(name)) return def->defaultValue;
  log::Error("settings: \"", name, "\" was never declared");
  // An empty SettingValue holds its first type, a bool that is false; Int and Float then give 0
  // and String an empty text.
  return {};
}

bool Settings::Bool(std::string_view name) const {
  auto v = Value(name);
  return std::holds_alternative<bool>(v) && std::get<bool>(v);
}
int Settings::Int(std::string_view name) const {
  auto v = Value(name);
  if (auto* i = std::get_if<int>(&v)) return *i;
  // A float is cut towards zero: 2.9 reads as 2. Bool and String do no such conversion.
  if (auto* f = std::get_if<float>(&v)) return static_cast<int>(*f);
  return 0;
}
float Settings::Float(std::string_view name) const {
  auto v = Value(name);
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
  return 0;
}
std::string Settings::String(std::string_view name) const {
  auto v = Value(name);
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

}  // namespace platform
