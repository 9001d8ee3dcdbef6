// libFuzzer target: the texts the game takes from the network and shows or
// writes down. The input is a list of strings (split at NUL bytes) standing
// for nicknames, chat lines, room names and refusal messages. Each is mended
// as the client mends it on arrival, escaped as the chat and the scoreboards
// place it among their own tags, parsed as rich text, and written into a match
// summary together with the others. What must hold aborts when it does not:
// a mended text is UTF-8, an escaped text shows exactly as written in one
// style, and the summary is one line of JSON that reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "MatchReport.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/ui/RichText.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

// A text placed among our own tags the way the chat does it.
void ShownAmongTags(const std::string& text) {
  const std::string line = "<color=#FF8000FF><b>" + platform::EscapeRichText(text) + "</b></color>";
  const std::vector<platform::TextRun> runs = platform::ParseRichText(line);
  std::string shown;
  for (const auto& run : runs) {
    Require(run.bold && run.color == *platform::ParseHtmlColor("#FF8000FF"));
    shown += run.text;
  }
  Require(shown == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    platform::log::SetMinLevel(platform::LogLevel::Error);
    return true;
  }();
  (void)once;

  std::vector<std::string> texts;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    texts.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }

  for (const std::string& raw : texts) {
    (void)platform::ParseRichText(raw);  // a text shown as it came, tags and all
    (void)platform::StripRichText(raw);
    const std::string mended = platform::ToValidUtf8(raw);
    Require(platform::IsValidUtf8(mended));
    Require(platform::IsValidUtf8(raw) == (mended == raw));
    ShownAmongTags(mended);
  }

  // The match summary with these as names, rankings and chat, unmended.
  nlohmann::ordered_json line;
  auto players = nlohmann::ordered_json::array();
  auto chat = nlohmann::ordered_json::array();
  std::vector<std::string> rankings;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    players.push_back({{"name", texts[i]}, {"bot", i % 2 == 0}, {"kills", static_cast<int>(i)}});
    chat.push_back({{"from", texts[i]}, {"text", texts[texts.size() - 1 - i]}});
    rankings.push_back(texts[i]);
  }
  line["map"] = texts.front();
  line["players"] = players;
  line["rankings"] = rankings;
  line["chat"] = chat;
  const std::string written = arena::WriteMatchReport(line, "");
  Require(written.find('\n') == std::string::npos);
  Require(platform::IsValidUtf8(written));
  const nlohmann::json back = nlohmann::json::parse(written, nullptr, false);
  Require(!back.is_discarded() && back["players"].size() == texts.size());
  return 0;
}
