#include "sim/room/ShownNames.h"

#include <algorithm>
#include <set>

namespace Morvet {

std::map<int, std::string> ShownNames(std::vector<NamedParticipant> people, const std::vector<std::string>& botNames) {
  std::sort(people.begin(), people.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  std::set<std::string> taken(botNames.begin(), botNames.end());
  std::map<int, std::string> shown;
  for (const NamedParticipant& p : people) {
    std::string name = p.nickname;
    for (int n = 2; taken.count(name); ++n) name = p.nickname + " " + std::to_string(n);
    taken.insert(name);
    shown[p.number] = std::move(name);
  }
  return shown;
}

}  // namespace Morvet
