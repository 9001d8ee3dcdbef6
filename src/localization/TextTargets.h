#pragma once
// What the localized labels write to: a text with its font, and a picture.
// They hold the state a UI text or image widget shows; the widget layer
// draws them (or replaces them with its own widgets).
#include <string>

#include "persistence/FontLibrary.h"
#include "platform/core/Component.h"

namespace Morvet::Localization {

// A plain text label.
class LabelText : public platform::Component {
 public:
  std::string text;
  FontFace font;
};

// A rich text label (colour tags and the like in its text).
class RichLabelText : public platform::Component {
 public:
  std::string text;
  FontFace font;
};

// A picture; `sprite` is the resolved path of the shown image.
class LabelImage : public platform::Component {
 public:
  std::string sprite;
};

}  // namespace Morvet::Localization
