#pragma once
// A text label. With richText on, colour and style tags in `text` are
// interpreted (see RichText.h); the label's colour is the base colour.
// `font` names the font resource (the per-language font chosen by the
// localization layer); right-to-left scripts set rightToLeft so the backend
// shapes and aligns them from the right.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

namespace platform {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  std::string text;
  std::string font;
  int fontSize = 24;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  bool richText = true;
  bool rightToLeft = false;
  // One line at its own size, never wrapped or shrunk to fit; a longer text
  // shows its end, cut at the box (what an input field types into).
  bool singleLine = false;
  // A ring of this colour drawn round the glyphs (transparent: none), so a
  // label stays readable over any background.
  Color outline = Color::Clear();

  // The styled runs to draw (one run of the whole text when richText is off).
  std::vector<TextRun> Runs() const;
  // What a reader sees: the text without tags when richText is on.
  std::string VisibleText() const;
  // Whether the alignment's left and right swap: for right-to-left text and
  // for any label in a right-to-left layout (its start is at the right).
  bool alignsFromRight() const;
};

}  // namespace platform
