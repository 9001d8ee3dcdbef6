#include "sim/data/CombatData.h"

#include <nlohmann/json.hpp>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace Morvet {

namespace {

using nlohmann::json;

platform::Vec2 ReadVec2(const json& j, const char* key, platform::Vec2 fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_array() || it->size() != 2) throw std::runtime_error(std::string(key) + " must be [x, y]");
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

std::vector<std::string> ReadStrings(const json& j, const char* key) {
  std::vector<std::string> out;
  if (auto it = j.find(key); it != j.end())
    for (auto& s : *it) out.push_back(s.get<std::string>());
  return out;
}

WeaponData ReadWeapon(const json& j) {
  WeaponData w;
  w.id = j.at("id").get<std::string>();
  w.name = j.value("name", w.id);
  w.damage = j.at("damage").get<int>();
  w.ammo = j.at("ammo").get<int>();
  w.rateOfFire = j.at("rateOfFire").get<float>();
  w.numberOfProjectilesPerShot = j.value("numberOfProjectilesPerShot", 1);
  w.projectileSpeed = j.value("projectileSpeed", 36.0f);
  w.projectileAcceleration = j.value("projectileAcceleration", 0.0f);
  w.spread = j.value("spread", 0.0f);
  w.destroyProjectileWhenOwnerDies = j.value("destroyProjectileWhenOwnerDies", false);
  w.sightRange = j.value("sightRange", 3.0f);
  w.kickbackAmount = j.value("kickbackAmount", 0.1f);
  w.projectileLifetime = j.value("projectileLifetime", 0.0f);
  w.shoot = ReadStrings(j, "shoot");
  w.dry = ReadStrings(j, "dry");
  w.sprite = j.value("sprite", std::string());
  w.hudIcon = j.value("hudIcon", w.sprite);
  w.grip = ReadVec2(j, "grip", {});
  w.muzzle = ReadVec2(j, "muzzle", {});
  w.projectile = j.at("projectile").get<std::string>();
  if (w.numberOfProjectilesPerShot < 1) throw std::runtime_error("numberOfProjectilesPerShot must be 1 or more");
  if (w.rateOfFire <= 0) throw std::runtime_error("rateOfFire must be above 0");
  return w;
}

ProjectileData ReadProjectile(const json& j) {
  ProjectileData p;
  p.id = j.at("id").get<std::string>();
  p.sprite = j.value("sprite", std::string());
  p.hitRadius = j.value("hitRadius", 0.0f);
  p.alwaysFaceMoveDirection = j.value("alwaysFaceMoveDirection", false);
  p.keepVelocityAboveZero = j.value("keepVelocityAboveZero", false);
  p.explosionRadius = j.value("explosionRadius", 0.0f);
  p.destroyDelay = j.value("destroyDelay", 0.0f);
  p.bodyHitVFX = j.value("bodyHitVFX", std::string("BodyHit"));
  p.explosionVFX = j.value("explosionVFX", std::string("Explosion"));
  p.obstacleHitVFX = j.value("obstacleHitVFX", std::string("ObstacleHit"));
  p.shieldHitVFX = j.value("shieldHitVFX", std::string("ShieldHit"));
  return p;
}

PowerUp ReadPowerUp(const json& j) {
  PowerUp p;
  p.id = j.at("id").get<std::string>();
  p.icon = j.value("icon", std::string());
  p.pickUpEffect = j.value("pickUpEffect", std::string());
  p.addedHealth = j.value("addedHealth", 0);
  p.fullRefillHealth = j.value("fullRefillHealth", false);
  p.addedShield = j.value("addedShield", 0);
  p.fullRefillShield = j.value("fullRefillShield", false);
  p.addedGrenade = j.value("addedGrenade", 0);
  p.fullRefillAmmo = j.value("fullRefillAmmo", false);
  return p;
}

// Reads the entries of `doc[key]` one by one: a bad entry is reported and
// skipped, the others stay.
template <class T, class Fn>
void ReadList(const json& doc, const char* key, const std::string& file, std::vector<T>& out,
              std::vector<std::string>& errors, Fn read) {
  auto it = doc.find(key);
  if (it == doc.end() || !it->is_array()) {
    errors.push_back(file + ": no \"" + key + "\" list");
    return;
  }
  for (std::size_t i = 0; i < it->size(); ++i) {
    try {
      out.push_back(read((*it)[i]));
    } catch (const std::exception& e) {
      errors.push_back(file + ": " + key + "[" + std::to_string(i) + "]: " + e.what());
    }
  }
}

std::optional<json> ReadDocument(const platform::Resources& resources, const std::string& path,
                                 std::vector<std::string>& errors) {
  auto text = resources.LoadText(path);
  if (!text) {
    errors.push_back(path + ": missing");
    return std::nullopt;
  }
  try {
    json doc = json::parse(*text);
    if (!doc.is_object()) throw std::runtime_error("not a JSON object");
    return doc;
  } catch (const std::exception& e) {
    errors.push_back(path + ": " + e.what());
    return std::nullopt;
  }
}

// Read on the client's first use.
struct CatalogSlot {
  explicit CatalogSlot(platform::Context& ctx) { catalog.Load(ctx.Get<platform::Resources>()); }
  CombatCatalog catalog;
};

}  // namespace

CombatCatalog& CombatCatalog::Of(platform::Context& ctx) { return ctx.Get<CatalogSlot>().catalog; }

void CombatCatalog::Load(const platform::Resources& resources) {
  *this = CombatCatalog{};
  if (auto doc = ReadDocument(resources, "data/weapons.json", errors_)) {
    ReadList(*doc, "weapons", "data/weapons.json", weapons, errors_, ReadWeapon);
    ReadList(*doc, "projectiles", "data/weapons.json", projectiles, errors_, ReadProjectile);
  }
  if (auto doc = ReadDocument(resources, "data/powerups.json", errors_))
    ReadList(*doc, "powerUps", "data/powerups.json", powerUps, errors_, ReadPowerUp);
  if (auto doc = ReadDocument(resources, "data/combat.json", errors_)) {
    try {
      if (auto g = doc->find("grenade"); g != doc->end()) {
        grenade.damage = g->value("damage", grenade.damage);
        grenade.radius = g->value("radius", grenade.radius);
        grenade.delay = g->value("delay", grenade.delay);
        grenade.impactSound = g->value("impactSound", grenade.impactSound);
        grenade.explosionEffect = g->value("explosionEffect", grenade.explosionEffect);
        grenade.sprite = g->value("sprite", grenade.sprite);
        grenade.colliderRadius = g->value("colliderRadius", grenade.colliderRadius);
        grenade.bounciness = g->value("bounciness", grenade.bounciness);
        grenade.friction = g->value("friction", grenade.friction);
        grenade.mass = g->value("mass", grenade.mass);
      }
      if (auto m = doc->find("melee"); m != doc->end()) {
        melee.damage = m->value("damage", melee.damage);
        melee.attackSpeed = m->value("attackSpeed", melee.attackSpeed);
        melee.attackRange = ReadVec2(*m, "attackRange", melee.attackRange);
        melee.attackRangeYOffset = m->value("attackRangeYOffset", melee.attackRangeYOffset);
        melee.swingTime = m->value("swingTime", melee.swingTime);
        melee.sprite = m->value("sprite", melee.sprite);
        if (m->contains("attackSFX")) melee.attackSFX = ReadStrings(*m, "attackSFX");
      }
      if (auto s = doc->find("itemSpawner"); s != doc->end()) {
        itemSpawner.weaponSpawnTime = s->value("weaponSpawnTime", itemSpawner.weaponSpawnTime);
        itemSpawner.powerUpSpawnTime = s->value("powerUpSpawnTime", itemSpawner.powerUpSpawnTime);
        itemSpawner.weaponPickupPrefab = s->value("weaponPickupPrefab", itemSpawner.weaponPickupPrefab);
        itemSpawner.powerUpPickupPrefab = s->value("powerUpPickupPrefab", itemSpawner.powerUpPickupPrefab);
        itemSpawner.weaponPickupEffect = s->value("weaponPickupEffect", itemSpawner.weaponPickupEffect);
        itemSpawner.triggerSize = ReadVec2(*s, "triggerSize", itemSpawner.triggerSize);
      }
    } catch (const std::exception& e) {
      errors_.push_back(std::string("data/combat.json: ") + e.what());
    }
  }
  if (auto doc = ReadDocument(resources, "data/pools.json", errors_))
    ReadList(*doc, "pools", "data/pools.json", pools, errors_, [](const json& j) {
      PoolData p;
      p.poolName = j.at("poolName").get<std::string>();
      p.prefab = j.at("prefab").get<std::string>();
      p.startingQuantity = j.value("startingQuantity", 10);
      if (p.startingQuantity < 0) throw std::runtime_error("startingQuantity must not be negative");
      return p;
    });
  for (auto& e : errors_) platform::log::Error("combat data: ", e);
}

const WeaponData* CombatCatalog::FindWeapon(std::string_view id) const {
  for (auto& w : weapons)
    if (w.id == id) return &w;
  return nullptr;
}

const ProjectileData* CombatCatalog::FindProjectile(std::string_view id) const {
  for (auto& p : projectiles)
    if (p.id == id) return &p;
  return nullptr;
}

const PowerUp* CombatCatalog::FindPowerUp(std::string_view id) const {
  for (auto& p : powerUps)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace Morvet
