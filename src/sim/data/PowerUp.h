#pragma once
// What a power-up gives the character that takes it. Any mixture of the
// effects is allowed; a full refill wins over the added amount.
#include <string>

namespace Morvet {

struct PowerUp {
  std::string id;
  std::string icon;          // sprite path shown by the pickup
  std::string pickUpEffect;  // blueprint made where it is taken; empty: none
  int addedHealth = 0;
  bool fullRefillHealth = false;
  int addedShield = 0;
  bool fullRefillShield = false;
  int addedGrenade = 0;
  bool fullRefillAmmo = false;
};

}  // namespace Morvet
