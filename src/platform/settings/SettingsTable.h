#pragma once
// A subsystem's settings declared together with the fields they set, so a
// setting's name is written once: the row that declares it (name, default,
// range, help) also names the field of `Target` it fills, or a setter for a
// value that needs converting. `Declare` enters the rows into the registry
// (for `--help` and `--set`), `Apply` copies the current values into a target.
//
//   const platform::SettingsTable<Match> kMatchSettings{"match", {
//       {"match.gameLength", &Match::gameLength, 120, 10, 3600, "match length in seconds"},
//   }};
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/settings/Settings.h"

namespace platform {

template <class Target>
class SettingsTable {
 public:
  using Setter = std::function<void(Target&, const SettingValue&)>;

  struct Row {
    SettingDef def;
    std::variant<bool Target::*, int Target::*, float Target::*, std::string Target::*, Setter> set;

    Row(std::string name, bool Target::*field, bool value, std::string help)
        : def{std::move(name), value, 0, 1, std::move(help)}, set(field) {}
    Row(std::string name, int Target::*field, int value, double min, double max, std::string help)
        : def{std::move(name), value, min, max, std::move(help)}, set(field) {}
    Row(std::string name, float Target::*field, float value, double min, double max, std::string help)
        : def{std::move(name), value, min, max, std::move(help)}, set(field) {}
    Row(std::string name, std::string Target::*field, std::string value, std::string help)
        : def{std::move(name), std::move(value), 0, 0, std::move(help)}, set(field) {}
    // A value converted by `setter` (a list from a comma-separated string, ...).
    Row(std::string name, Setter setter, SettingValue value, std::string help, double min = 0, double max = 0)
        : def{std::move(name), std::move(value), min, max, std::move(help)}, set(std::move(setter)) {}
  };

  SettingsTable(std::string group, std::vector<Row> rows) : group_(std::move(group)), rows_(std::move(rows)) {}

  void Declare() const {
    std::vector<SettingDef> defs;
    for (const Row& r : rows_) defs.push_back(r.def);
    SettingsRegistry::Declare(group_, defs);
  }

  // Copies every row's current value (given, else the row's default) into
  // `target`; a table applied before it was declared still reads its defaults.
  // Kept out of line: inlined into a small target, GCC warns about the
  // branches for field types the target does not have.
  [[gnu::noinline]] void Apply(const Settings& settings, Target& target) const {
    for (const Row& r : rows_) {
      const SettingValue value = settings.IsSet(r.def.name) ? settings.Value(r.def.name) : r.def.defaultValue;
      std::visit(
          [&](const auto& set) {
            using Set = std::decay_t<decltype(set)>;
            if constexpr (std::is_same_v<Set, Setter>) {
              set(target, value);
            } else {
              using Field = std::remove_reference_t<decltype(target.*set)>;
              if (const Field* v = std::get_if<Field>(&value)) target.*set = *v;
            }
          },
          r.set);
    }
  }

  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::string group_;
  std::vector<Row> rows_;
};

}  // namespace platform
