/*
 * Runs the loading scene: Start begins an asynchronous load of the scene named in DataCarrier, and
 * Update copies its progress to the bar each time it is called. The target must be set before
 * Start, which reads it once.
 */
#include "persistence/LoadingScreenManager.h"

#include "persistence/DataCarrier.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"

namespace Morvet {

void LoadingScreenManager::Awake() {
  if (!loadingBar) loadingBar = GetComponent<LoadingBar>();
}

void LoadingScreenManager::Start() {
  const std::string& target = DataCarrier::Of(context()).sceneToLoad;
  operation_ = context().scenes().LoadSceneAsync(target);
  if (!operation_) platform::log::Error("Loading screen: scene '", target, "' cannot be loaded");
  if (loadingBar) loadingBar->value = 0;
}

void LoadingScreenManager::Update() {
  // After a failed start there is no operation, so the bar stays at 0.
  if (operation_ && loadingBar) loadingBar->value = operation_->progress();
}

void RegisterLoadingScreen(platform::SceneManager& scenes) {
  scenes.Register(DataCarrier::kLoadingScene, [](platform::World& world) {
    platform::GameObject* root = world.CreateObject("LoadingScreenManager");
    // Added before the manager, so its Awake can find the bar on this object.
    auto* bar = root->AddComponent<LoadingBar>();
    root->AddComponent<LoadingScreenManager>()->loadingBar = bar;
  });
}

}  // namespace Morvet
