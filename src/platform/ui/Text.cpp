#include "platform/ui/Text.h"

#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

std::vector<TextRun> Text::Runs() const {
  if (richText) return ParseRichText(text, color);
  if (text.empty()) return {};
  return {TextRun{text, color}};
}

std::string Text::VisibleText() const { return richText ? StripRichText(text) : text; }

bool Text::alignsFromRight() const {
  if (rightToLeft) return true;
  const RectTransform* rt = rectTransform();
  return rt && rt->rightToLeft();
}

}  // namespace platform
