/*
 * Turns the carried language into the font name a text widget takes: the language selects a slot
 * in the plain or rich font list, and the face found there becomes a path.
 */
#include "localization/LanguageFont.h"

#include "localization/Languages.h"
#include "persistence/DataCarrier.h"

namespace Morvet::Localization {

std::string FontPath(const FontFace& face) {
  if (!face.found()) return {};
  std::string path = face.file.string();
  // Face 2 of "a.ttc" becomes "a.ttc#2", while face 0 stays "a.ttc".
  if (face.faceIndex > 0) path += "#" + std::to_string(face.faceIndex);
  return path;
}

const FontFace* FontFor(const std::vector<FontFace>& list, int language) {
  const auto index = static_cast<std::size_t>(FontIndexForLanguage(language));
  return index < list.size() ? &list[index] : nullptr;
}

std::string CurrentFont(platform::Context& ctx, bool rich) {
  const DataCarrier& carrier = DataCarrier::Of(ctx);
  const FontFace* face = FontFor(rich ? carrier.tmpFontbase : carrier.fontbase, carrier.language);
  // Empty both when the list has no slot for the language and when the slot's font was not found.
  return face ? FontPath(*face) : std::string();
}

}  // namespace Morvet::Localization
