#pragma once
// The environment of a program a test starts: the test's own, except that the
// home and XDG folders (where the game reads the user's settings file and
// keeps its data, fonts and caches) point into a folder of the test's own, and
// ARENA_DATA_DIR is dropped. Nothing of the user's then reaches the program.
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The calling process's environment with HOME, XDG_CONFIG_HOME, XDG_DATA_HOME
// and XDG_CACHE_HOME inside `home`, as "NAME=VALUE" entries; creates `home`.
std::vector<std::string> IsolatedEnvironment(const std::filesystem::path& home);

// Pointers into `entries` ending with a null, for execve.
std::vector<char*> EnvironmentPointers(std::vector<std::string>& entries);

}  // namespace test
