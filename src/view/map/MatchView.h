#pragma once
// Window-mode dressing of the match scene until it brings art and a camera of
// its own: every map of the scene gets its theme's tiles and backgrounds
// (under the map's root, so they show exactly while the map is on), and while
// the scene has no camera a stand-in camera frames the active map's playing
// area. The stand-in switches itself off once another camera exists.
#include <memory>

#include <vector>

#include "platform/core/Context.h"
#include "platform/core/Object.h"

namespace platform {
class Camera;
}

namespace Morvet {

class ContentSprites;
class GameMap;

class MatchView final : public platform::Subsystem {
 public:
  explicit MatchView(platform::Context& ctx);
  ~MatchView() override;
  MatchView(const MatchView&) = delete;
  MatchView& operator=(const MatchView&) = delete;

  void BeginFrame() override;

 private:
  void Dress();
  void FrameWithStandIn();

  platform::Context& ctx_;
  const Morvet::ContentSprites* sprites_;  // the client's content catalogue
  // The maps dressed so far, by handle: a map of a scene loaded again in the
  // same frame may sit where a dressed one sat.
  std::vector<platform::Ref<GameMap>> dressed_;
  platform::Ref<platform::Camera> standIn_;
};

}  // namespace Morvet
