// libFuzzer target: the game's readers of files a player or a modder can
// change. The first byte picks the reader, the rest is the file's text:
//   0  the preference store file (and the protected values kept in it),
//   1  the stored game-data document,
//   2  a localization string table,
//   3  the map catalogue and a map (Tiled JSON),
//   4  the game data files (characters, weapons, power-ups, combat, pools),
//   5  a settings file, against the game's and the server's settings tables.
// Every reader must report problems and go on; none may crash.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "localization/ClientStartup.h"
#include "localization/StringTable.h"
#include "net/ServerSettings.h"
#include "persistence/GameData.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/ProtectedPrefs.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "sim/data/CharacterData.h"
#include "sim/data/CombatData.h"
#include "sim/map/MapCatalog.h"
#include "sim/online/OnlineSettings.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("arena-fuzz-content-" + std::to_string(::getpid()));
    fs::create_directories(d / "data");
    return d;
  }();
  return dir;
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
}

void StoreFile(const std::string& text) {
  const fs::path file = Scratch() / "prefs.json";
  Write(file, text);
  platform::PrefStore store(file);
  platform::ProtectedPrefs protectedPrefs(store, Scratch() / "key");
  for (const auto& key : store.Keys()) {
    (void)store.GetInt(key);
    (void)store.GetFloat(key);
    (void)store.GetString(key);
    (void)protectedPrefs.GetString(key);
    (void)protectedPrefs.GetInt(key);
  }
  protectedPrefs.SetInt("fuzz", 1);
  store.SetString("fuzz", text.substr(0, 64));
  (void)store.Save();
  for (const auto& e : fs::directory_iterator(Scratch()))
    if (e.path().filename().string().find(".corrupt-") != std::string::npos) fs::remove(e.path());
}

void GameDataDocument(const std::string& text) {
  platform::Context ctx{platform::ContextOptions{"fuzz", 1, std::make_shared<platform::VirtualClock>()}};
  platform::ContextScope scope{ctx};
  auto* gd = ctx.world().CreateObject("gd")->AddComponent<Morvet::GameData>();
  gd->LoadData(text);
  (void)gd->GetPlayerData("p");
  (void)gd->GetAction("a");
  gd->UpdatePlayerData("p", true);
  gd->UpdateSkillData("s", 2, "x");
  gd->UpdateAction("a", "1");
  gd->SaveData();
}

void Localization(const std::string& text) {
  const auto table = Morvet::Localization::ParseStringTable(text);
  for (const auto& e : table.entries) (void)Morvet::Localization::WithLineBreaks(e.value);
}

void Maps(const std::string& text) {
  (void)Morvet::MapCatalog::Parse(text, "maps.json");
  (void)Morvet::ParseGameMap(text, "fuzz.tmj");
}

void GameDataFiles(const std::string& text) {
  Morvet::CharacterCatalog characters;
  characters.Parse(text, "characters.json");
  for (const char* name : {"weapons.json", "powerups.json", "combat.json", "pools.json"})
    Write(Scratch() / "data" / name, text);
  Morvet::CombatCatalog combat;
  combat.Load(platform::Resources(Scratch()));
}

void SettingsFile(const std::string& text) {
  const fs::path file = Scratch() / "settings.txt";
  Write(file, text);
  platform::Settings settings;
  std::vector<std::string> errors;
  settings.LoadFile(file.string(), &errors);
  net::ServerConfig config;
  net::ApplyServerSettings(settings, config);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    platform::log::SetMinLevel(platform::LogLevel::Error);
    platform::log::SetSink([](platform::LogLevel, std::string_view) {});
    Morvet::DeclareStartupSettings();
    Morvet::DeclareOnlineSettings();
    net::DeclareServerSettings();
    return true;
  }();
  (void)once;
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 6) {
    case 0: StoreFile(text); break;
    case 1: GameDataDocument(text); break;
    case 2: Localization(text); break;
    case 3: Maps(text); break;
    case 4: GameDataFiles(text); break;
    default: SettingsFile(text); break;
  }
  return 0;
}
