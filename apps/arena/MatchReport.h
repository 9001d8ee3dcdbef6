#pragma once
// The report of one finished match: one JSON line, logged and appended to
// the report file. Its names, rankings and chat come from other players and
// may not be well-formed UTF-8; what cannot be written is replaced (U+FFFD),
// so a report never fails on the text in it.
#include <string>

#include <nlohmann/json.hpp>

namespace arena {

// Logs `report` as one line and appends it to `file` (empty: logged only);
// a file that cannot be written is logged. Returns the line.
std::string WriteMatchReport(const nlohmann::ordered_json& report, const std::string& file);

}  // namespace arena
