#pragma once
// The font a label shows for the carried language, as the UI text widgets
// name fonts: the font file's path, plus "#<face>" for a face other than the
// first of a collection.
#include <string>
#include <vector>

#include "persistence/FontLibrary.h"

namespace platform {
class Context;
}

namespace Morvet::Localization {

// "path" or "path#face"; empty for a font that was not found.
std::string FontPath(const FontFace& face);
// The entry of a font list for a language, or nullptr when the list lacks it.
const FontFace* FontFor(const std::vector<FontFace>& list, int language);
// Every found font of a list once, Latin first, then Arabic, Chinese,
// Japanese and Korean: the chain that draws characters a label's font lacks.
std::vector<std::string> FallbackChain(const std::vector<FontFace>& list);
// The plain (or rich-text) font of the carried language; empty when the
// font lists are not filled yet.
std::string CurrentFont(platform::Context& ctx, bool rich = false);

}  // namespace Morvet::Localization
