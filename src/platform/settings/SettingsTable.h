#pragma once
// A subsystem's settings declared together with the fields they set, so a
// setting's name and its default are each written once: the row that declares
// a setting (name, range, help) names the field of `Target` it fills, and the
// default is the value that field carries in a default-made `Target` (its
// initialiser). `Declare` enters the rows into the registry (for `--help` and
// `--set`), `Apply` copies the current values into a target.
//
//   struct Match { int gameLength = 120; bool deadZone = true; };
//   const platform::SettingsTable<Match> kMatchSettings{"match", {
//       {"match.gameLength", &Match::gameLength, 10, 3600, "match length in seconds"},
//       {"match.deadZone", &Match::deadZone, "falling into the dead zone kills"},
//   }};
//
// Fields of type int, std::size_t and std::uint16_t are int settings (their
// range must fit the type), float and double are float settings, and a
// std::vector<std::string> is a comma-separated string.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Strings.h"
#include "platform/settings/Settings.h"

namespace platform {

template <class Target>
class SettingsTable {
 public:
  using List = std::vector<std::string>;
  using Field = std::variant<bool Target::*, int Target::*, std::size_t Target::*, std::uint16_t Target::*,
                             float Target::*, double Target::*, std::string Target::*, List Target::*>;

  struct Row {
    SettingDef def;  // its default is filled in by the table
    Field field;

    Row(std::string name, bool Target::*f, std::string help)
        : def{std::move(name), {}, 0, 1, std::move(help), {}}, field(f) {}
    Row(std::string name, std::string Target::*f, std::string help)
        : def{std::move(name), {}, 0, 0, std::move(help), {}}, field(f) {}
    // A string that takes only one of `choices` (the field's default among them).
    Row(std::string name, std::string Target::*f, std::vector<std::string> choices, std::string help)
        : def{std::move(name), {}, 0, 0, std::move(help), std::move(choices)}, field(f) {}
    // Comma-separated on the command line and in files; items are trimmed and
    // empty ones dropped.
    Row(std::string name, List Target::*f, std::string help)
        : def{std::move(name), {}, 0, 0, std::move(help), {}}, field(f) {}
    Row(std::string name, int Target::*f, double min, double max, std::string help)
        : def{std::move(name), {}, min, max, std::move(help), {}}, field(f) {}
    Row(std::string name, std::size_t Target::*f, double min, double max, std::string help)
        : def{std::move(name), {}, min, max, std::move(help), {}}, field(f) {}
    Row(std::string name, std::uint16_t Target::*f, double min, double max, std::string help)
        : def{std::move(name), {}, min, max, std::move(help), {}}, field(f) {}
    Row(std::string name, float Target::*f, double min, double max, std::string help)
        : def{std::move(name), {}, min, max, std::move(help), {}}, field(f) {}
    // A float setting; an unset one keeps the field's exact default.
    Row(std::string name, double Target::*f, double min, double max, std::string help)
        : def{std::move(name), {}, min, max, std::move(help), {}}, field(f) {}
  };

  SettingsTable(std::string group, std::vector<Row> rows) : group_(std::move(group)), rows_(std::move(rows)) {
    const Target made{};
    for (Row& r : rows_) {
      r.def.defaultValue = Read(made, r.field);
      defaults_.push_back(Copy(made, r.field));
    }
  }

  // Also registers `CheckDefaults` with the registry.
  void Declare() const {
    std::vector<SettingDef> defs;
    for (const Row& r : rows_) defs.push_back(r.def);
    SettingsRegistry::Declare(group_, defs, this, [table = *this] { return table.CheckDefaults(); });
  }

  // Copies every row's current value into `target`: the one given, else the
  // default (so a table applied before it was declared still reads its
  // defaults).
  void Apply(const Settings& settings, Target& target) const {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const Row& r = rows_[i];
      if (settings.IsSet(r.def.name)) Write(target, r.field, settings.Value(r.def.name));
      else Write(target, r.field, defaults_[i]);
    }
  }

  // One line per row whose setting, as the registry holds it, does not give
  // what a default-made `Target` carries: a default declared by another table
  // under the same name, or one that does not read back as itself when given
  // as `--help` shows it (out of its own range, lost in the text, ...).
  std::vector<std::string> CheckDefaults() const {
    std::vector<std::string> problems;
    const Target made{};
    for (const Row& r : rows_) {
      const SettingValue carried = Read(made, r.field);
      const std::string& name = r.def.name;
      const SettingDef* declared = SettingsRegistry::Find(name);
      if (!declared) {
        problems.push_back(name + ": not declared");
        continue;
      }
      if (declared->defaultValue != carried) {
        problems.push_back(name + ": declared default " + SettingText(declared->defaultValue) +
                           ", a default-made object carries " + SettingText(carried));
        continue;
      }
      Settings given;
      std::string error;
      if (!given.Set(name, SettingText(carried), &error)) {
        problems.push_back(name + ": its default is refused: " + error);
        continue;
      }
      Target applied{};
      Write(applied, r.field, given.Value(name));
      if (!Same(Copy(applied, r.field), Copy(made, r.field)))
        problems.push_back(name + ": the default " + SettingText(carried) +
                           " does not read back as the field's value when given as --help shows it");
    }
    return problems;
  }

  const std::vector<Row>& rows() const { return rows_; }

 private:
  // The accessors below are kept out of line: inlined for a small target, GCC
  // warns about the branches for field types the target does not have.

  // A field's value in its own type, for an exact reset.
  using Native = std::variant<bool, int, std::size_t, std::uint16_t, float, double, std::string, List>;

  [[gnu::noinline]] static SettingValue Read(const Target& t, const Field& field) {
    return std::visit(
        [&](auto f) -> SettingValue {
          const auto& v = t.*f;
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::size_t> || std::is_same_v<V, std::uint16_t>) return static_cast<int>(v);
          else if constexpr (std::is_same_v<V, double>) return static_cast<float>(v);
          else if constexpr (std::is_same_v<V, List>) return Join(v);
          else return v;
        },
        field);
  }
  [[gnu::noinline]] static Native Copy(const Target& t, const Field& field) {
    return std::visit(
        [&](auto f) -> Native {
          using V = std::decay_t<decltype(t.*f)>;
          return Native(std::in_place_type<V>, t.*f);
        },
        field);
  }
  [[gnu::noinline]] static void Write(Target& t, const Field& field, const Native& value) {
    std::visit(
        [&](auto f) {
          using V = std::remove_reference_t<decltype(t.*f)>;
          if (const V* v = std::get_if<V>(&value)) t.*f = *v;
        },
        field);
  }
  // A given value has the type of the row's default (Settings::Set parses it so).
  [[gnu::noinline]] static void Write(Target& t, const Field& field, const SettingValue& value) {
    std::visit(
        [&](auto f) {
          using V = std::remove_reference_t<decltype(t.*f)>;
          if constexpr (std::is_same_v<V, std::size_t> || std::is_same_v<V, std::uint16_t>) {
            if (const int* v = std::get_if<int>(&value)) t.*f = static_cast<V>(*v);
          } else if constexpr (std::is_same_v<V, double>) {
            if (const float* v = std::get_if<float>(&value)) t.*f = *v;
          } else if constexpr (std::is_same_v<V, List>) {
            if (const std::string* v = std::get_if<std::string>(&value)) t.*f = SplitList(*v);
          } else {
            if (const V* v = std::get_if<V>(&value)) t.*f = *v;
          }
        },
        field);
  }
  // Doubles hold float settings, so they agree to float precision.
  static bool Same(const Native& a, const Native& b) {
    const double* x = std::get_if<double>(&a);
    const double* y = std::get_if<double>(&b);
    if (x && y) return static_cast<float>(*x) == static_cast<float>(*y);
    return a == b;
  }
  static std::string Join(const List& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
  }

  std::string group_;
  std::vector<Row> rows_;
  std::vector<Native> defaults_;  // per row
};

}  // namespace platform
