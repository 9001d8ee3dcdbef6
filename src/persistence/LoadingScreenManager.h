#pragma once
// The component of the "LoadingScreen" scene: when it starts it loads the
// carried `sceneToLoad` asynchronously and shows the progress on its bar.
#include <memory>

#include "platform/core/Component.h"

namespace platform {
class AsyncOperation;
class SceneManager;
}  // namespace platform

namespace Morvet {

// The value a progress slider shows, 0 to 1 (the widget layer draws it).
class LoadingBar : public platform::Component {
 public:
  float value = 0;
};

class LoadingScreenManager : public platform::Component {
 public:
  LoadingBar* loadingBar = nullptr;  // found on the same object on Awake when unset

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  std::shared_ptr<platform::AsyncOperation> operation_;
};

// Registers the "LoadingScreen" scene: one object with the bar and the manager.
void RegisterLoadingScreen(platform::SceneManager& scenes);

}  // namespace Morvet
