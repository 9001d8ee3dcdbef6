#pragma once
// The device display values the menu and the match change: the target frame
// rate the frame loop paces to, and whether the screen may go to sleep.
// A per-client service (ctx.Get<DisplaySettings>()); not stored.
namespace Morvet {

struct DisplaySettings {
  int targetFrameRate = 60;        // frames per second
  bool screenNeverSleeps = false;  // false: the system's sleep timeout applies
};

}  // namespace Morvet
