#pragma once
// Which way a UI tree reads. Right to left mirrors the horizontal placement of
// elements: each one's anchors, pivot and offset are reflected inside its
// parent's rectangle, so a row built from the left edge stands at the right
// edge in the same order read from the right. Sizes, vertical placement and
// what an element draws (pictures, fills, glyphs) are not flipped.
namespace platform {

enum class LayoutDirection { Inherit, LeftToRight, RightToLeft };

// The direction of the client's canvases that choose none (the language's).
struct UiLayoutDirection {
  bool rightToLeft = false;
};

}  // namespace platform
