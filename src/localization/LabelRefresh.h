#pragma once
// Shared by the label components: the running client and the text refresh.
#include <string>
#include <vector>

#include "localization/LanguageFont.h"
#include "localization/Languages.h"
#include "localization/Locale.h"
#include "localization/StringTable.h"
#include "persistence/DataCarrier.h"
#include "persistence/FontLibrary.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace Morvet::Localization::detail {

// The client whose frame is running (logged when there is none).
inline platform::Context* Running() {
  platform::Context* ctx = platform::Context::Current();
  if (!ctx) platform::log::Error("Localization used outside a client's frame");
  return ctx;
}

// Shared refresh of plain and rich labels: the text, the language's font
// and direction. A language without an entry in the font list keeps the
// label's font.
inline void Refresh(platform::Context& ctx, platform::Text* text, const std::string& key,
                    const std::vector<FontFace>& fonts) {
  if (!text || key.empty()) return;
  const auto& table = Locale::Of(ctx).CurrentLanguageStrings;
  auto it = table.find(key);
  if (it == table.end()) return;
  text->text = WithLineBreaks(it->second);
  const int language = DataCarrier::Of(ctx).language;
  if (const FontFace* font = FontFor(fonts, language)) text->font = FontPath(*font);
  text->rightToLeft = WritesRightToLeft(language);
}

}  // namespace Morvet::Localization::detail
