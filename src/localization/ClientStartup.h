#pragma once
// A client's start-up of its memory and language: opens the storage in the
// data folder, fills the font lists, then takes the carried selections the
// way the main menu does at its start. On the first opening a complete set
// is saved and the language applied; on later openings the set is loaded.
#include <string>

#include "persistence/FontLibrary.h"

namespace platform {
class Context;
}

namespace Morvet {

enum class StartPath { FirstOpening, Load };

struct StartupOptions {
  std::string dataDir;    // the --data-dir option; empty: environment or XDG default
  FontOverrides fonts{};  // other font files per group (also read from the settings "font.*")
};

// Declares the settings the start-up reads ("font.latin", ...).
void DeclareStartupSettings();

// Logs and returns the path taken.
StartPath StartClient(platform::Context& ctx, const StartupOptions& options = {});

// Takes the carried selections as the main menu does at its start: on the
// first opening a complete set is saved and the language applied, later the
// stored set is loaded. A first opening taken by StartClient before any menu
// ran counts once more for the first menu of the session, so the menu's
// first-time flag sees it.
StartPath TakeCarriedSelections(platform::Context& ctx);

}  // namespace Morvet
