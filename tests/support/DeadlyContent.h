#pragma once
// A copy of the game's content whose firearms, melee strike and grenade kill
// with one hit and never run dry: matches of real programs then have kills in
// a few seconds.
#include <filesystem>

namespace test {

// Makes the copy in `dir`/content from the content folder `real` (links to its
// folders and files, rewritten weapon and combat tables) and returns it.
std::filesystem::path DeadlyContent(const std::filesystem::path& real, const std::filesystem::path& dir);

}  // namespace test
