#pragma once
// Tuning values and host options, declared once each (name, default, range,
// one line of help) in one table per subsystem. Values come, in rising
// priority, from the defaults, settings files ("name = value" lines, '#'
// comments) and `--set name=value` on the command line; `HelpText` lists them.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

using SettingValue = std::variant<bool, int, float, std::string>;

struct SettingDef {
  std::string name;
  SettingValue defaultValue;
  double min = -1e30, max = 1e30;  // for int and float
  std::string help;
  std::vector<std::string> choices;  // for a string: the values it takes (empty: any)
};

// A value as `--help` shows it and a settings file may give it back: true,
// 3, 0.5, "text".
std::string SettingText(const SettingValue& value);

// A table's check of its declared defaults against the fields they come from:
// a line per disagreement (see SettingsTable::CheckDefaults).
using DefaultsCheck = std::function<std::vector<std::string>()>;

// Process-wide list of declared settings (declarations are code, values are
// per client).
class SettingsRegistry {
 public:
  // Declares a subsystem's table; a name declared twice keeps the first.
  // `check` is kept once per `owner` (the table declaring itself again).
  static void Declare(std::string_view group, const std::vector<SettingDef>& table, const void* owner = nullptr,
                      DefaultsCheck check = {});
  static const SettingDef* Find(std::string_view name);
  static std::string HelpText();
  // The problems the checks of all tables declared so far find (and every
  // setting declared without a check); empty when every declared default is
  // what its default-made object carries.
  static std::vector<std::string> CheckDefaults();
};

class Settings {
 public:
  // Parses and stores `text` for `name`; false (with a reason) for an unknown
  // name, a value of the wrong type or one out of range. Nothing changes then.
  bool Set(std::string_view name, std::string_view text, std::string* error = nullptr);
  // "name=value"
  bool SetAssignment(std::string_view assignment, std::string* error = nullptr);
  // A settings file; a missing file is not an error. Bad lines are reported
  // (each with its line number) and skipped; the others apply.
  bool LoadFile(const std::string& path, std::vector<std::string>* errors = nullptr);

  bool Bool(std::string_view name) const;
  int Int(std::string_view name) const;
  float Float(std::string_view name) const;
  std::string String(std::string_view name) const;
  // True if a value other than the default was given.
  bool IsSet(std::string_view name) const { return values_.find(name) != values_.end(); }
  // The current value: the one given, else the declared default (an
  // undeclared name is logged and reads as false).
  SettingValue Value(std::string_view name) const;

 private:
  std::map<std::string, SettingValue, std::less<>> values_;
};

}  // namespace platform
