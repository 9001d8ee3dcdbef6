#include "sim/map/GameMapData.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Strings.h"
#include "platform/resources/Resources.h"

namespace Morvet {

using platform::Vec2;
using platform::Vec3;
using Json = nlohmann::json;

int GameMapData::FindPortal(std::string_view name) const {
  for (std::size_t i = 0; i < portals.size(); ++i)
    if (portals[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

constexpr int kEllipsePoints = 8;
constexpr float kMinPointDistance = 0.01f;

float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// True when two edges of the closed outline that are not neighbours meet.
bool CrossesItself(const std::vector<Vec2>& p) {
  std::size_t n = p.size();
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % n];
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // neighbours through the closing edge
      Vec2 c = p[j], d = p[(j + 1) % n];
      float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
      if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0) return true;
    }
  }
  return false;
}

// Reads one file. Errors go to `errors` with the file, layer and object named.
class Reader {
 public:
  Reader(std::string_view file, GameMapLoad& out) : file_(file), out_(out), map_(out.map) { map_.file = file_; }

  void Read(std::string_view text) {
    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return Fail("is not valid JSON");
    if (!doc.is_object()) return Fail("is not a Tiled map (expected a JSON object)");
    if (doc.value("type", std::string("map")) != "map") return Fail("is not a Tiled map (\"type\" is not \"map\")");
    std::string orientation = StringField(doc, "orientation");
    if (orientation != "orthogonal")
      return Fail("has orientation \"" + orientation + "\"; only orthogonal maps are supported");
    float tileW = NumberField(doc, "tilewidth"), tileH = NumberField(doc, "tileheight");
    float width = NumberField(doc, "width"), height = NumberField(doc, "height");
    if (tileW <= 0 || tileH <= 0 || width <= 0 || height <= 0)
      return Fail("needs positive \"width\", \"height\", \"tilewidth\" and \"tileheight\"");
    heightPx_ = height * tileH;

    ReadMapProperties(doc, tileW);
    map_.size = {width * tileW / ppu_, heightPx_ / ppu_};

    const Json* layers = Find(doc, "layers");
    if (!layers || !layers->is_array()) return Fail("has no \"layers\" array");
    ReadLayers(*layers);
    Check();
  }

 private:
  // ---- messages ---------------------------------------------------------------
  void Fail(const std::string& message) { out_.errors.push_back(file_ + ": " + message); }
  void FailAt(const std::string& message) {
    std::string where = file_ + ": layer \"" + layer_ + "\"";
    if (object_) {
      std::string name = StringField(*object_, "name");
      where += name.empty() ? ", object" : ", object \"" + name + "\"";
      if (auto id = Find(*object_, "id"); id && id->is_number_integer())
        where += " (id " + std::to_string(id->get<long long>()) + ")";
    }
    out_.errors.push_back(where + ": " + message);
  }

  // ---- JSON access that never throws ------------------------------------------
  static const Json* Find(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }
  static std::string StringField(const Json& j, const char* key) {
    const Json* v = Find(j, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
  }
  static float NumberField(const Json& j, const char* key, float fallback = 0) {
    const Json* v = Find(j, key);
    return v && v->is_number() ? v->get<float>() : fallback;
  }
  // The "properties" entry of that name, or nullptr.
  static const Json* Property(const Json& j, std::string_view name) {
    const Json* props = Find(j, "properties");
    if (!props || !props->is_array()) return nullptr;
    for (const Json& p : *props)
      if (p.is_object() && p.value("name", std::string()) == name) return Find(p, "value");
    return nullptr;
  }
  std::optional<std::string> StringProperty(const Json& j, std::string_view name) {
    const Json* v = Property(j, name);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
      Report("property \"" + std::string(name) + "\" must be a string");
      return std::nullopt;
    }
    return v->get<std::string>();
  }
  std::optional<float> NumberProperty(const Json& j, std::string_view name) {
    const Json* v = Property(j, name);
    if (!v) return std::nullopt;
    if (!v->is_number()) {
      Report("property \"" + std::string(name) + "\" must be a number");
      return std::nullopt;
    }
    return v->get<float>();
  }
  void Report(const std::string& message) { layer_.empty() ? Fail(message) : FailAt(message); }

  // ---- coordinates --------------------------------------------------------------
  Vec2 World(float px, float py) const { return {px / ppu_, (heightPx_ - py) / ppu_}; }
  // A point given relative to the object's origin, rotated as Tiled rotates
  // (degrees clockwise on screen, about the origin).
  Vec2 ObjectPoint(const Json& o, float rx, float ry) const {
    float ox = NumberField(o, "x"), oy = NumberField(o, "y");
    float r = NumberField(o, "rotation") * platform::math::kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return World(ox + rx * c - ry * s, oy + rx * s + ry * c);
  }
  bool Rotated(const Json& o) const { return std::fabs(NumberField(o, "rotation")) > 1e-4f; }
  // Where a point-like object stands: the point itself, or the centre of its area.
  Vec3 Position(const Json& o) const {
    return ObjectPoint(o, NumberField(o, "width") * 0.5f, NumberField(o, "height") * 0.5f);
  }
  Vec2 HalfSize(const Json& o) const {
    return {NumberField(o, "width") * 0.5f / ppu_, NumberField(o, "height") * 0.5f / ppu_};
  }
  std::vector<Vec2> Points(const Json& o, const Json& list) {
    std::vector<Vec2> pts;
    for (const Json& p : list) {
      if (!p.is_object() || !Find(p, "x") || !Find(p, "y") || !Find(p, "x")->is_number() ||
          !Find(p, "y")->is_number()) {
        FailAt("has a point without numeric x and y");
        return {};
      }
      pts.push_back(ObjectPoint(o, p["x"].get<float>(), p["y"].get<float>()));
    }
    return pts;
  }
  bool RepeatsPoint(const std::vector<Vec2>& pts, bool loop) {
    for (std::size_t i = 0; i + 1 < pts.size() + (loop ? 1 : 0); ++i)
      if (Vec2::Distance(pts[i], pts[(i + 1) % pts.size()]) < kMinPointDistance) {
        FailAt("repeats a point (two neighbouring points are closer than " + std::to_string(kMinPointDistance) +
               " units)");
        return true;
      }
    return false;
  }

  // ---- map level --------------------------------------------------------------------
  void ReadMapProperties(const Json& doc, float tileW) {
    ppu_ = tileW;
    if (auto v = NumberProperty(doc, "pixelsPerUnit")) {
      if (*v > 0) ppu_ = *v;
      else Fail("property \"pixelsPerUnit\" must be positive");
    }
    map_.pixelsPerUnit = ppu_;
    map_.displayName = StringProperty(doc, "displayName").value_or(file_);
    map_.deadZoneVFX = StringProperty(doc, "deadZoneVFX").value_or("");
    if (auto w = StringProperty(doc, "spawnableWeapons")) map_.spawnableWeapons = platform::SplitList(*w);
    if (auto p = StringProperty(doc, "spawnablePowerUps")) map_.spawnablePowerUps = platform::SplitList(*p);
    bool shopOrder = map_.spawnableWeapons.size() == kShopWeaponIds.size();
    for (std::size_t i = 0; shopOrder && i < kShopWeaponIds.size(); ++i)
      shopOrder = map_.spawnableWeapons[i] == kShopWeaponIds[i];
    if (!shopOrder) {
      std::string list;
      for (auto id : kShopWeaponIds) list += (list.empty() ? "" : ",") + std::string(id);
      Fail("property \"spawnableWeapons\" must list the eight shop weapons in shop order: " + list);
    }
  }

  void ReadLayers(const Json& layers) {
    for (const Json& layer : layers) {
      if (!layer.is_object()) continue;
      std::string type = StringField(layer, "type");
      if (type == "group") {
        if (const Json* inner = Find(layer, "layers"); inner && inner->is_array()) ReadLayers(*inner);
        continue;
      }
      if (type != "objectgroup") continue;  // tile and image layers are drawing only
      layer_ = StringField(layer, "name");
      const Json* objects = Find(layer, "objects");
      if (!objects || !objects->is_array()) {
        FailAt("has no \"objects\" array");
      } else {
        for (const Json& o : *objects) {
          if (!o.is_object()) continue;
          object_ = &o;
          ReadObject(o);
          object_ = nullptr;
        }
      }
      layer_.clear();
    }
  }

  void ReadObject(const Json& o) {
    std::string type = StringField(o, "type");
    if (type.empty()) type = StringField(o, "class");  // Tiled 1.9 wrote "class"
    if (type.empty() && (layer_ == "ground" || layer_ == "solid")) type = "Solid";
    if (type == "Solid") return ReadSolid(o);
    if (type == "PlayerSpawn") return map_.playerSpawnPoints.push_back(Position(o));
    if (type == "WeaponSpawn") return ReadWeaponSpawn(o);
    if (type == "PowerUpSpawn") return ReadPowerUpSpawn(o);
    if (type == "Portal") return ReadPortal(o);
    if (type == "JumpPad") return ReadJumpPad(o);
    if (type == "Bounds") return ReadBounds(o);
    if (type == "DeadZone") return ReadDeadZone(o);
    if (type.empty()) return FailAt("has no type");
    FailAt("has unknown type \"" + type + "\"");
  }

  void ReadSolid(const Json& o) {
    SolidShape s;
    s.name = StringField(o, "name");
    if (const Json* poly = Find(o, "polygon")) {
      if (!poly->is_array()) return FailAt("has a \"polygon\" that is not an array");
      std::vector<Vec2> pts = Points(o, *poly);
      if (pts.empty() && !poly->empty()) return;
      if (pts.size() < 3) return FailAt("is a polygon with fewer than 3 points");
      if (RepeatsPoint(pts, true)) return;
      return AddPolygon(std::move(s), std::move(pts));
    }
    if (const Json* line = Find(o, "polyline")) {
      if (!line->is_array()) return FailAt("has a \"polyline\" that is not an array");
      std::vector<Vec2> pts = Points(o, *line);
      if (pts.empty() && !line->empty()) return;
      if (pts.size() < 2) return FailAt("is a polyline with fewer than 2 points");
      s.kind = SolidShape::Kind::Chain;
      if (pts.size() > 3 && Vec2::Distance(pts.front(), pts.back()) < kMinPointDistance) {
        pts.pop_back();  // drawn back to its start: a closed outline
        s.loop = true;
      }
      if (RepeatsPoint(pts, s.loop)) return;
      s.points = std::move(pts);
      return map_.solids.push_back(std::move(s));
    }
    if (o.value("point", false)) return FailAt("is a point and cannot be solid ground");
    float w = NumberField(o, "width"), h = NumberField(o, "height");
    if (w <= 0 || h <= 0) return FailAt("is solid ground with no area (width and height must be positive)");
    if (o.value("ellipse", false)) {
      // Eight points around the ellipse: one convex shape.
      std::vector<Vec2> pts;
      for (int i = 0; i < kEllipsePoints; ++i) {
        float a = 2 * platform::math::kPi * static_cast<float>(i) / kEllipsePoints;
        pts.push_back(ObjectPoint(o, w * 0.5f * (1 + std::cos(a)), h * 0.5f * (1 + std::sin(a))));
      }
      return AddPolygon(std::move(s), std::move(pts));
    }
    if (Rotated(o))
      return AddPolygon(std::move(s),
                        {ObjectPoint(o, 0, 0), ObjectPoint(o, w, 0), ObjectPoint(o, w, h), ObjectPoint(o, 0, h)});
    Vec2 a = World(NumberField(o, "x"), NumberField(o, "y")),
         b = World(NumberField(o, "x") + w, NumberField(o, "y") + h);
    s.box = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    map_.solids.push_back(std::move(s));
  }

  // Any simple outline; the physics layer splits concave ones into convex pieces.
  void AddPolygon(SolidShape s, std::vector<Vec2> pts) {
    if (CrossesItself(pts)) return FailAt("is a polygon whose outline crosses itself");
    float area = platform::math::SignedArea(pts);
    if (std::fabs(area) < 1e-4f) return FailAt("is a polygon with no area");
    if (area < 0) std::reverse(pts.begin(), pts.end());
    s.kind = SolidShape::Kind::Polygon;
    s.points = std::move(pts);
    map_.solids.push_back(std::move(s));
  }

  // A fixed item given by id (a string) or by index (a number) into `list`; -1 for none.
  int FixedItem(const Json& o, const char* property, const std::vector<std::string>& list, const char* listName) {
    const Json* v = Property(o, property);
    if (!v) return -1;
    if (v->is_string()) {
      std::string id = v->get<std::string>();
      if (id.empty()) return -1;
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == id) return static_cast<int>(i);
      FailAt(std::string("names ") + property + " \"" + id + "\", which is not in " + listName);
      return -1;
    }
    if (v->is_number_integer()) {
      long long i = v->get<long long>();
      if (i == -1) return -1;
      if (i >= 0 && i < static_cast<long long>(list.size())) return static_cast<int>(i);
      FailAt(std::string(property) + " index " + std::to_string(i) + " is outside " + listName + " (" +
             std::to_string(list.size()) + " entries)");
      return -1;
    }
    FailAt(std::string("property \"") + property + "\" must be an id or an index");
    return -1;
  }

  void ReadWeaponSpawn(const Json& o) {
    int fixed = FixedItem(o, "weapon", map_.spawnableWeapons, "spawnableWeapons");
    map_.weaponSpawnPoints.push_back({StringField(o, "name"), Position(o), fixed});
  }
  void ReadPowerUpSpawn(const Json& o) {
    int fixed = FixedItem(o, "powerUp", map_.spawnablePowerUps, "spawnablePowerUps");
    map_.powerUpSpawnPoints.push_back({StringField(o, "name"), Position(o), fixed});
  }

  void ReadPortal(const Json& o) {
    PortalData p;
    p.name = StringField(o, "name");
    if (p.name.empty()) return FailAt("is a portal without a name (destinations refer to portals by name)");
    if (map_.FindPortal(p.name) >= 0) return FailAt("is a second portal named \"" + p.name + "\"");
    p.position = Position(o);
    p.halfSize = HalfSize(o);
    if (p.halfSize.x <= 0 || p.halfSize.y <= 0) return FailAt("is a portal with no trigger area");
    p.exit = platform::SplitList(StringProperty(o, "exit").value_or(""));
    p.exitPoint = Vec3(NumberProperty(o, "exitX").value_or(0), NumberProperty(o, "exitY").value_or(0), 0);
    portalObjects_.push_back({layer_, o});
    map_.portals.push_back(std::move(p));
  }

  void ReadJumpPad(const Json& o) {
    JumpPadData p;
    p.name = StringField(o, "name");
    p.position = Position(o);
    p.halfSize = HalfSize(o);
    if (p.halfSize.x <= 0 || p.halfSize.y <= 0) return FailAt("is a jump pad with no trigger area");
    auto force = NumberProperty(o, "force");
    if (!force) return FailAt("is a jump pad without a \"force\" property");
    if (*force <= 0) return FailAt("is a jump pad whose force is not positive");
    p.force = *force;
    map_.jumpPads.push_back(std::move(p));
  }

  std::optional<MapRect> Area(const Json& o, const char* what) {
    if (Rotated(o)) {
      FailAt(std::string(what) + " cannot be rotated");
      return std::nullopt;
    }
    Vec2 c = Position(o).xy(), h = HalfSize(o);
    if (h.x <= 0 || h.y <= 0) {
      FailAt(std::string(what) + " must have a positive width and height");
      return std::nullopt;
    }
    return MapRect{c - h, c + h};
  }

  void ReadBounds(const Json& o) {
    if (haveBounds_) return FailAt("is a second Bounds object (a map has one)");
    auto r = Area(o, "Bounds");
    if (!r) return;
    haveBounds_ = true;
    map_.bounds = r->HalfSize();
    map_.boundOffset = r->Center();
  }

  void ReadDeadZone(const Json& o) {
    if (haveDeadZone_) return FailAt("is a second DeadZone object (a map has one)");
    auto r = Area(o, "DeadZone");
    if (!r) return;
    haveDeadZone_ = true;
    map_.deadZone = *r;
  }

  // ---- whole-map checks ------------------------------------------------------------
  void Check() {
    if (map_.playerSpawnPoints.empty()) Fail("has no player spawn points (objects of type PlayerSpawn)");
    if (!haveBounds_) Fail("has no Bounds object (the playing area)");
    if (!haveDeadZone_) Fail("has no DeadZone object");
    if (!map_.powerUpSpawnPoints.empty() && map_.spawnablePowerUps.empty())
      Fail("has power-up spawn points but no \"spawnablePowerUps\" property");
    for (std::size_t i = 0; i < map_.portals.size(); ++i) {
      layer_ = portalObjects_[i].layer;
      object_ = &portalObjects_[i].object;
      for (const std::string& dest : map_.portals[i].exit) {
        if (dest == map_.portals[i].name) FailAt("is a portal that leads to itself");
        else if (map_.FindPortal(dest) < 0) FailAt("leads to portal \"" + dest + "\", which does not exist");
      }
      object_ = nullptr;
    }
    layer_.clear();
    if (!haveBounds_) return;
    MapRect area{map_.boundOffset - map_.bounds, map_.boundOffset + map_.bounds};
    auto outside = [&](Vec3 p, const std::string& what) {
      if (!area.Contains(p.xy())) Fail(what + " lies outside the Bounds");
    };
    for (std::size_t i = 0; i < map_.playerSpawnPoints.size(); ++i)
      outside(map_.playerSpawnPoints[i], "player spawn point " + std::to_string(i + 1));
    for (auto& w : map_.weaponSpawnPoints) outside(w.position, "weapon spawn point \"" + w.name + "\"");
    for (auto& p : map_.powerUpSpawnPoints) outside(p.position, "power-up spawn point \"" + p.name + "\"");
    for (auto& p : map_.portals) outside(p.position + p.exitPoint, "the exit point of portal \"" + p.name + "\"");
    if (haveDeadZone_)
      for (std::size_t i = 0; i < map_.playerSpawnPoints.size(); ++i)
        if (map_.deadZone.Contains(map_.playerSpawnPoints[i].xy()))
          Fail("player spawn point " + std::to_string(i + 1) + " lies inside the DeadZone");
  }

  struct ObjectAt {
    std::string layer;
    const Json& object;
  };

  std::string file_;
  GameMapLoad& out_;
  GameMapData& map_;
  float ppu_ = 32;
  float heightPx_ = 0;
  std::string layer_;
  const Json* object_ = nullptr;
  std::vector<ObjectAt> portalObjects_;
  bool haveBounds_ = false;
  bool haveDeadZone_ = false;
};

}  // namespace

GameMapLoad ParseGameMap(std::string_view json, std::string_view file) {
  GameMapLoad out;
  Reader(file, out).Read(json);
  return out;
}

GameMapLoad LoadGameMap(const platform::Resources& resources, std::string_view path) {
  auto text = resources.LoadText(path);
  if (!text) {
    GameMapLoad out;
    out.map.file = path;
    out.errors.push_back(std::string(path) + ": map file not found or unreadable under " + resources.root().string());
    return out;
  }
  return ParseGameMap(*text, path);
}

}  // namespace Morvet
