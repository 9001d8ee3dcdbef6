/*
 * Answers questions about the recorded event lines, by exact match or by prefix, and stores stream
 * records beside them.
 */
#include "support/EventLog.h"

#include <algorithm>

namespace test {

bool EventLog::Saw(const std::string& line) const { return Count(line) > 0; }

int EventLog::Count(const std::string& line) const {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> EventLog::Starting(const std::string& prefix) const {
  std::vector<std::string> out;
  // An empty prefix matches every line.
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

void EventLog::Clear() {
  lines.clear();
  calls.clear();
  roomChanges.clear();
  streams.clear();
  created.clear();
}

void EventLog::OnStreamRecord(const net::NetworkObject& o, net::StreamReader& r, double t) {
  // Copies the values out of the reader, so the entry does not depend on it afterwards.
  streams.push_back(StreamSeen{o.info.id, {r.All().begin(), r.All().end()}, t});
}

std::string EventLog::Keys(const net::Properties& p) {
  std::string out;
  // Keys a and b give "a,b".
  for (const auto& [k, v] : p) out += (out.empty() ? "" : ",") + k;
  return out;
}

}  // namespace test
