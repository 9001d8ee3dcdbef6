#pragma once
// Scenes by name. A scene is a builder that creates its objects, optionally
// preceded by load steps (reading maps, data, sprites) that an asynchronous
// load runs one per frame while it reports progress. Loading a scene destroys
// every object not kept across scene changes, then builds the new one; the
// change is applied at the end of the frame. An unknown name is logged and
// changes nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Event.h"

namespace platform {

class World;

struct SceneDefinition {
  std::vector<std::function<void()>> loadSteps;
  std::function<void(World&)> build;
};

// Progress of an asynchronous load: 0 to 0.9 while loading, held at 0.9 until
// activation is allowed, then 1 once the scene is built (isDone).
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0;
  bool done_ = false;
  std::size_t stepsDone_ = 0;
};

class SceneManager {
 public:
  explicit SceneManager(World& world) : world_(world) {}

  void Register(std::string name, SceneDefinition definition);
  void Register(std::string name, std::function<void(World&)> build);
  bool Has(std::string_view name) const;

  // Loads at the end of this frame.
  void LoadScene(std::string_view name);
  // Loads over the next frames; nullptr for an unknown name.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

  const std::string& activeScene() const { return active_; }
  // Raised after a scene is built, with its name.
  Event<const std::string&> sceneLoaded;

  // Called by the frame loop at the end of each frame.
  void ApplyPending();

 private:
  void Activate(const std::string& name);

  World& world_;
  std::map<std::string, SceneDefinition, std::less<>> scenes_;
  std::string active_;
  std::string pendingName_;
  std::shared_ptr<AsyncOperation> pendingOp_;
  bool pending_ = false;
};

}  // namespace platform
