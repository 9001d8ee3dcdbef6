#include "localization/LanguageFont.h"

#include <algorithm>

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

std::vector<std::string> FallbackChain(const std::vector<FontFace>& list) {
  std::vector<std::string> chain;
  for (FontGroup g :
       {FontGroup::Latin, FontGroup::Arabic, FontGroup::Chinese, FontGroup::Japanese, FontGroup::Korean}) {
    const auto index = static_cast<std::size_t>(g);
    if (index >= list.size()) continue;
    std::string path = FontPath(list[index]);
    if (!path.empty() && std::find(chain.begin(), chain.end(), path) == chain.end()) chain.push_back(std::move(path));
  }
  return chain;
}

std::string CurrentFont(platform::Context& ctx, bool rich) {
  const DataCarrier& carrier = DataCarrier::Of(ctx);
  const FontFace* face = FontFor(rich ? carrier.tmpFontbase : carrier.fontbase, carrier.language);
  // Empty both when the list has no slot for the language and when the slot's font was not found.
  return face ? FontPath(*face) : std::string();
}

}  // namespace Morvet::Localization
