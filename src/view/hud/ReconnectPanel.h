#pragma once
// The screen over a match whose connection is lost: what happened, the
// countdown to the next try (or the try under way) and a button to give up.
// It shows while the match's reconnection runs and hides otherwise.
#include <string>

#include "platform/core/Component.h"

namespace platform {
class Text;
}

namespace Morvet {

class ReconnectPanel : public platform::Component {
 public:
  platform::Ref<platform::GameObject> panel;  // shown while reconnecting
  platform::Ref<platform::Text> status;

  void Update() override;

 private:
  std::string shown_;
};

// "Reconnecting in {s} s (try {n} of {m})" with its fields filled in.
std::string FillReconnectLine(std::string line, int seconds, int attempt, int attempts);

}  // namespace Morvet
