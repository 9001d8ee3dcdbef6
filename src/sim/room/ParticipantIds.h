#pragma once
// Participant ids of a match: one number per participant, person or bot,
// that every client derives the same way. A bot's id is its index in the
// room's bot arrays plus the room size, the form every client has always
// published and read; a person's id is their participant number. The
// service hands out numbers that only grow, so a person who joins after
// others left can get a number that is also a bot's id: such a person is
// known by the negated number instead. An id then names one participant and
// says which kind it is, and nothing changes for anybody else.
namespace Morvet {

inline int BotParticipantId(int botIndex, int roomSize) { return botIndex + roomSize; }

// True for the id of one of the match's `botCount` bots (never for a person's).
inline bool IsBotParticipantId(int id, int roomSize, int botCount) {
  return roomSize > 0 && id >= roomSize && id < roomSize + botCount;
}

inline int HumanParticipantId(int number, int roomSize, int botCount) {
  return IsBotParticipantId(number, roomSize, botCount) ? -number : number;
}

// The participant number behind a person's id.
inline int HumanNumberOf(int id) { return id < 0 ? -id : id; }

}  // namespace Morvet
