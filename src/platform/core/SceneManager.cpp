/*
 * Keeps named scene definitions and one pending request, which ApplyPending carries out. A plain
 * load runs its steps and builds in a single call, while an asynchronous one advances a step per
 * call and reports through the shared AsyncOperation. A later request replaces one still pending.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace platform {

void SceneManager::Register(std::string name, SceneDefinition definition) {
  scenes_[std::move(name)] = std::move(definition);
}

void SceneManager::Register(std::string name, std::function<void(World&)> build) {
  Register(std::move(name), SceneDefinition{{}, std::move(build)});
}

bool SceneManager::Has(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

void SceneManager::LoadScene(std::string_view name) {
  if (!Has(name)) {
    log::Error("SceneManager: no scene named \"", name, "\"");
    return;
  }
  pendingName_ = std::string(name);
  // Having no operation is what sends ApplyPending down the synchronous path.
  pendingOp_.reset();
  pending_ = true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  if (!Has(name)) {
    log::Error("SceneManager: no scene named \"", name, "\"");
    return nullptr;
  }
  pendingName_ = std::string(name);
  pendingOp_ = std::make_shared<AsyncOperation>();
  pending_ = true;
  return pendingOp_;
}

void SceneManager::ApplyPending() {
  if (!pending_) return;
  auto it = scenes_.find(pendingName_);
  if (it == scenes_.end()) {
    pending_ = false;
    return;
  }
  if (pendingOp_) {
    // One load step per frame, then wait for activation.
    auto& steps = it->second.loadSteps;
    AsyncOperation& op = *pendingOp_;
    if (op.stepsDone_ < steps.size()) {
      steps[op.stepsDone_++]();
      // After the second of four steps this is 0.9 * 2 / 4 = 0.45.
      op.progress_ = 0.9f * static_cast<float>(op.stepsDone_) / static_cast<float>(steps.size());
      return;
    }
    op.progress_ = 0.9f;
    if (!op.allowSceneActivation) return;
    // The scene builder may request another load and replace pendingOp_, so this copy keeps the
    // finished operation reachable.
    auto keep = pendingOp_;
    // Cleared before Activate, so a load requested by the builder or by a sceneLoaded listener
    // stays pending for the next call.
    pending_ = false;
    Activate(pendingName_);
    keep->progress_ = 1;
    keep->done_ = true;
    return;
  }
  pending_ = false;
  for (auto& step : it->second.loadSteps) step();
  Activate(pendingName_);
}

void SceneManager::Activate(const std::string& name) {
  std::string target = name;  // builders may request another load
  world_.DestroySceneObjects();
  active_ = target;
  log::Info("scene \"", target, "\" loaded");
  auto it = scenes_.find(target);
  {
    World::ConstructionScope scope(world_);
    if (it->second.build) it->second.build(world_);
  }
  sceneLoaded.Raise(target);
}

}  // namespace platform
