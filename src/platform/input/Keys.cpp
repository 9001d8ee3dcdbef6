/*
 * Maps key codes to lower-case names and back through one table indexed by the code's value.
 */
#include "platform/input/Keys.h"

#include <array>
#include <cctype>
#include <string>

namespace platform {
namespace {

// The order must match enum Key, since the position is the code: Key::A is 1 and kNames[1] is "a".
// A name out of place would break both lookups.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "none",      "a",        "b",         "c",           "d",           "e",
    "f",         "g",        "h",         "i",           "j",           "k",
    "l",         "m",        "n",         "o",           "p",           "q",
    "r",         "s",        "t",         "u",           "v",           "w",
    "x",         "y",        "z",         "alpha0",      "alpha1",      "alpha2",
    "alpha3",    "alpha4",   "alpha5",    "alpha6",      "alpha7",      "alpha8",
    "alpha9",    "space",    "return",    "keypadenter", "escape",      "tab",
    "backspace", "delete",   "leftarrow", "rightarrow",  "uparrow",     "downarrow",
    "home",      "end",      "leftshift", "rightshift",  "leftcontrol", "rightcontrol",
    "leftalt",   "rightalt", "f1",        "f2",          "f3",          "f4",
    "f5",        "f6",       "f7",        "f8",          "f9",          "f10",
    "f11",       "f12",
};

}  // namespace

// Key::Count and anything past it give an empty view.
std::string_view KeyName(Key key) {
  auto i = static_cast<std::size_t>(key);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

// Case is folded first, so "F11" finds "f11".
std::optional<Key> KeyFromName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Starts at 1, so "none" gives nullopt even though KeyName returns it for Key::None.
  for (std::size_t i = 1; i < kNames.size(); ++i)
    if (kNames[i] == lower) return static_cast<Key>(i);
  return std::nullopt;
}

}  // namespace platform
