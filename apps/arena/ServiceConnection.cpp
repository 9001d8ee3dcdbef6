#include "ServiceConnection.h"

#include <chrono>
#include <filesystem>

#include "GameSetup.h"
#ifdef __EMSCRIPTEN__
#include "net/BrowserWebSocketTransport.h"
#else
#include "net/EnetTransport.h"
#include "net/ServerThread.h"
#include "net/WebSocketClientTransport.h"
#include "referee/RefereeService.h"
#endif
#include "network/ChatService.h"
#include "network/Network.h"
#include "persistence/PreferenceKeys.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsTable.h"
#include "sim/online/Connector.h"
#include "sim/online/OnlineSettings.h"

namespace arena {
namespace {

#ifndef __EMSCRIPTEN__
// The room service running inside the game, started when a connection first
// asks for the "embedded" address; it stops with the client.
struct EmbeddedService {
  // The service stops before its referees (it may still ask for one), and
  // they before its transport, through which they are connected.
  ~EmbeddedService() {
    if (thread) thread->Stop();
    referees.reset();
  }
  std::unique_ptr<referee::RefereeService> referees;
  std::unique_ptr<net::ServerThread> thread;
  std::uint16_t port = 0;
};

// The referees' random source is apart from the game's own, so starting the
// service draws nothing from the game's.
std::uint64_t SeedFromClock() {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
#endif

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string DefaultRegionsFile() {
  const std::string settings = UserSettingsFile();
  if (settings.empty()) return {};
  const auto file = std::filesystem::path(settings).parent_path() / "regions.json";
  return std::filesystem::exists(file) ? file.string() : std::string();
}

}  // namespace

namespace {

struct ServiceFiles {
  std::string regionsFile;
};

const platform::SettingsTable<ServiceFiles> kServiceSettings{
    "online",
    {{"online.regionsFile", &ServiceFiles::regionsFile,
      "region table (JSON; default: regions.json beside the user settings file when present)"}}};

}  // namespace

void DeclareServiceSettings() { kServiceSettings.Declare(); }

bool AttachServiceConnection(platform::Context& ctx, const ServiceOptions& options, std::string* error) {
  const auto& settings = ctx.Get<platform::Settings>();
  net::ClientSettings cs;
  if (!options.server.empty()) {
    if (options.server != net::kEmbeddedAddress && !net::IsServiceAddress(options.server)) {
      if (error) *error = "--server wants HOST:PORT (port 1-65535) or ws://HOST:PORT, not \"" + options.server + "\"";
      return false;
    }
    cs.regions.SetFallback(options.server);
  } else {
    ServiceFiles files;
    kServiceSettings.Apply(settings, files);
    std::string file = files.regionsFile;
    if (file.empty()) file = DefaultRegionsFile();
    if (!file.empty() && !cs.regions.Load(file, error)) return false;
  }

#ifdef __EMSCRIPTEN__
  // The browser has no service of its own: every address is reached over
  // WebSocket, the default one being the service that served the page.
  net::TransportFactory factory = [](const std::string& address) -> std::unique_ptr<net::ClientTransport> {
    return net::ConnectBrowserWebSocket(net::BrowserServiceUrl(address));
  };
#else
  // Created before the network so that it outlives the client's connection.
  auto& embedded = ctx.Get<EmbeddedService>();
  // The game's connections time their arrivals: the ping shown is the network's.
  net::TransportFactory enet = net::EnetTransportFactory(true), web = net::WebSocketTransportFactory();
  net::TransportFactory factory = [&embedded, &ctx, enet,
                                   web](const std::string& address) -> std::unique_ptr<net::ClientTransport> {
    if (net::ParseWebSocketUrl(address)) return web(address);
    if (address != net::kEmbeddedAddress) return enet(address);
    if (!embedded.thread) {
      // Offline play is the same game: the embedded service referees its
      // rooms by this game's settings (the match rules among them).
      auto referees = [&embedded, &ctx](net::InProcessPeers& peers) -> net::RefereeHost* {
        platform::Settings settings = ctx.Get<platform::Settings>();
        if (!settings.IsSet("referee.content"))
          settings.Set("referee.content", ctx.Get<platform::Resources>().root().string());
        embedded.referees = std::make_unique<referee::RefereeService>(peers, std::move(settings), SeedFromClock());
        return embedded.referees.get();
      };
      embedded.thread = net::StartEmbeddedService(net::ServerConfig{}, embedded.port, referees);
      if (!embedded.thread) return nullptr;
      platform::log::Info("arena: embedded room service on 127.0.0.1:", embedded.port);
    }
    return net::ConnectEnet("127.0.0.1", embedded.port, "", true);
  };
#endif
  // The lobby chat reaches the chat service of the same address.
  ctx.Get<platform::ChatService>().factory = factory;
  auto& network = ctx.Get<platform::Network>();
  network.Attach(std::make_unique<net::Client>(std::move(factory), SteadySeconds, cs));

  auto& stored = ctx.Get<Morvet::ConnectionSettings>();
  // The region: --region, else a region set in the settings, else the one
  // last chosen in the menu, else the settings' default.
  Morvet::ApplyConnectionSettings(ctx, stored);
  const std::string chosen = ctx.Get<platform::PrefStore>().GetString(Morvet::PreferenceKeys::Region);
  if (!options.region.empty()) stored.fixedRegion = options.region;
  else if (!settings.IsSet("online.region") && Morvet::IsMenuRegion(chosen)) stored.fixedRegion = chosen;
  stored.nickname =
      options.nickname.empty() ? "Player" + std::to_string(ctx.random().RangeInclusive(1000, 9999)) : options.nickname;
  // A name given on the command line is the player's name: the menu takes it
  // from the store at its start.
  if (!options.nickname.empty())
    ctx.Get<platform::PrefStore>().SetString(Morvet::PreferenceKeys::Name, options.nickname);
  return true;
}

}  // namespace arena
