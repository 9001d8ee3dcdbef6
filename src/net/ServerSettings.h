#pragma once
// The room service's limits and tuning as the "server" settings table
// (`--set server.name=value`, settings files), so arena-server takes them the
// way the game takes its own, and `--help` lists them with their defaults.
#include "net/ServerConfig.h"
#include "platform/settings/Settings.h"

namespace net {

// Declares the table; the defaults are ServerConfig's own.
void DeclareServerSettings();
// Sets every field of `config` the table names from `settings`.
void ApplyServerSettings(const platform::Settings& settings, ServerConfig& config);

}  // namespace net
