#pragma once
// A small valid Tiled map to start tests from: 20 x 10 tiles of 32 px (one
// world unit each), so pixel (px, py) is world (px / 32, 10 - py / 32).
#include <string>

#include <nlohmann/json.hpp>

namespace maptest {

using Json = nlohmann::json;

inline Json Prop(const std::string& name, const Json& value) {
  std::string type = value.is_string()           ? "string"
                     : value.is_number_integer() ? "int"
                     : value.is_number()         ? "float"
                                                 : "bool";
  return {{"name", name}, {"type", type}, {"value", value}};
}

inline Json Obj(int id, const std::string& type, const std::string& name, double x, double y, double w = 0,
                double h = 0, Json props = Json::array()) {
  Json o = {{"id", id},   {"name", name}, {"type", type},  {"x", x},         {"y", y},
            {"width", w}, {"height", h},  {"rotation", 0}, {"visible", true}};
  if (w == 0 && h == 0) o["point"] = true;
  if (!props.empty()) o["properties"] = props;
  return o;
}

inline Json Layer(const std::string& name, Json objects) {
  return {{"id", 1}, {"name", name}, {"type", "objectgroup"}, {"objects", objects}};
}

// Layers: 0 "ground", 1 "spawns", 2 "fixtures", 3 "limits".
inline Json MiniMap() {
  std::string weapons = "pistol,revolver,m16,rocket_launcher,shotgun,smg,sniper_rifle,ak47";
  return {
      {"type", "map"},
      {"orientation", "orthogonal"},
      {"width", 20},
      {"height", 10},
      {"tilewidth", 32},
      {"tileheight", 32},
      {"infinite", false},
      {"properties",
       {Prop("displayName", "Mini"), Prop("pixelsPerUnit", 32.0), Prop("spawnableWeapons", weapons),
        Prop("spawnablePowerUps", "health_pack,shield_pack")}},
      {"layers",
       {Layer("ground", {Obj(1, "", "Floor", 0, 256, 640, 64)}),
        Layer("spawns", {Obj(2, "PlayerSpawn", "P1", 64, 192), Obj(3, "WeaponSpawn", "W1", 128, 224),
                         Obj(4, "WeaponSpawn", "W2", 160, 224, 0, 0, {Prop("weapon", "sniper_rifle")}),
                         Obj(5, "PowerUpSpawn", "U1", 192, 224, 0, 0, {Prop("powerUp", 1)})}),
        Layer("fixtures",
              {Obj(6, "Portal", "A", 288, 192, 32, 64, {Prop("exit", "B"), Prop("exitX", 1.5)}),
               Obj(7, "Portal", "B", 480, 192, 32, 64, {Prop("exit", "A"), Prop("exitX", -1.5), Prop("exitY", 0.5)}),
               Obj(8, "JumpPad", "Pad", 400, 240, 64, 16, {Prop("force", 18.0)})}),
        Layer("limits",
              {Obj(9, "Bounds", "Bounds", 0, 0, 640, 288), Obj(10, "DeadZone", "DeadZone", 0, 288, 640, 32)})}},
  };
}

}  // namespace maptest
