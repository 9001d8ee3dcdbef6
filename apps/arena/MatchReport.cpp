#include "MatchReport.h"

#include <fstream>

#include "platform/core/Log.h"

namespace arena {

std::string WriteMatchReport(const nlohmann::ordered_json& report, const std::string& file) {
  const std::string text = report.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  platform::log::Info("arena: match over: ", text);
  if (file.empty()) return text;
  std::ofstream out(file, std::ios::app);
  out << text << '\n';
  if (!out) platform::log::Error("arena: cannot append the match report to ", file);
  return text;
}

}  // namespace arena
