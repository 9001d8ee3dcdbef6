#include "view/hud/ReconnectPanel.h"

#include "localization/Locale.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "sim/online/MatchReconnect.h"

namespace Morvet {
namespace {

void Fill(std::string& line, const std::string& field, int value) {
  for (std::size_t at = line.find(field); at != std::string::npos; at = line.find(field, at))
    line.replace(at, field.size(), std::to_string(value));
}

}  // namespace

std::string FillReconnectLine(std::string line, int seconds, int attempt, int attempts) {
  Fill(line, "{s}", seconds);
  Fill(line, "{n}", attempt);
  Fill(line, "{m}", attempts);
  return line;
}

void ReconnectPanel::Update() {
  MatchReconnect* reconnect = MatchReconnect::instance(context());
  const bool show = reconnect && reconnect->Reconnecting();
  platform::GameObject* p = panel.Get();
  if (p && p->activeSelf() != show) p->SetActive(show);
  platform::Text* text = status.Get();
  if (!show || !text) return;
  const bool waiting = reconnect->phase() == MatchReconnect::Phase::Waiting;
  const std::string line =
      FillReconnectLine(Localization::Locale::Of(context()).Lookup(waiting ? "reconnect_next" : "reconnect_trying"),
                        reconnect->SecondsToNextTry(), reconnect->attempt(), reconnect->attempts);
  if (line != shown_) text->text = shown_ = line;
}

}  // namespace Morvet
