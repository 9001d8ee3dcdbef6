#pragma once
// Names shown for the people of a match, unique in the room. Bots keep their
// published names (the master already picks them clear of people's); a
// person whose nickname a bot or a lower-numbered person already shows gets
// the first free " 2", " 3", ... The result depends only on the room as it
// is, so every client shows the same names.
#include <map>
#include <string>
#include <vector>

namespace Morvet {

struct NamedParticipant {
  int number = 0;
  std::string nickname;
};

// Participant number to shown name, for every person in `people`.
std::map<int, std::string> ShownNames(std::vector<NamedParticipant> people, const std::vector<std::string>& botNames);

}  // namespace Morvet
