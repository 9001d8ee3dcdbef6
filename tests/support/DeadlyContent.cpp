#include "support/DeadlyContent.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace test {

namespace fs = std::filesystem;

fs::path DeadlyContent(const fs::path& real, const fs::path& dir) {
  const fs::path out = dir / "content";
  fs::remove_all(out);
  fs::create_directories(out / "data");
  for (const auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "data") fs::create_directory_symlink(e.path(), out / e.path().filename());
  for (const auto& e : fs::directory_iterator(real / "data")) {
    const std::string name = e.path().filename().string();
    if (name == "weapons.json" || name == "combat.json") continue;
    fs::create_symlink(e.path(), out / "data" / name);
  }
  auto read = [&](const char* name) { return nlohmann::json::parse(std::ifstream(real / "data" / name)); };
  nlohmann::json weapons = read("weapons.json"), combat = read("combat.json");
  for (auto& w : weapons.at("weapons")) {
    w["damage"] = 1000;
    w["ammo"] = 1000;
  }
  combat.at("melee")["damage"] = 1000;
  combat.at("grenade")["damage"] = 1000;
  std::ofstream(out / "data" / "weapons.json") << weapons.dump(1);
  std::ofstream(out / "data" / "combat.json") << combat.dump(1);
  return out;
}

}  // namespace test
