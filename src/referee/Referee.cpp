#include "referee/Referee.h"

#include <chrono>
#include <thread>

#include "localization/Locale.h"
#include "net/Client.h"
#include "network/Network.h"
#include "persistence/LoadingScreenManager.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/resources/Resources.h"
#include "sim/character/CharacterBlueprint.h"
#include "sim/match/ClaimJudge.h"
#include "sim/match/MatchSetup.h"
#include "sim/online/Connector.h"
#include "sim/online/OnlineSettings.h"

namespace referee {
namespace log = platform::log;

namespace {

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr const char* kLobbyScene = "MainMenu";
// Seconds to wait for the handshake and the join before giving up on the room.
constexpr double kJoinTimeout = 10;

// Frames the context until `done` holds or `seconds` pass; false on timeout or stop.
bool FrameUntil(platform::Context& ctx, const RefereeJob& job, const std::atomic<bool>& stop, double seconds,
                const std::function<bool()>& done) {
  const double until = SteadySeconds() + seconds;
  while (!stop.load(std::memory_order_relaxed) && SteadySeconds() < until) {
    ctx.TickFromClock();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::duration<double>(job.frameSeconds));
  }
  return false;
}

}  // namespace

void RegisterHeadlessScenes(platform::Context& ctx, const std::string& version) {
  Morvet::PrepareMatchSimulation(ctx);
  Morvet::RegisterCharacterSimulation(ctx.world());
  Morvet::RegisterLoadingScreen(ctx.scenes());
  const std::string gameScene = Morvet::GameSceneName(ctx);
  ctx.scenes().Register(gameScene, [&ctx](platform::World& w) { Morvet::BuildMatchSimulation(ctx, w); });
  ctx.scenes().Register(kLobbyScene, [&ctx, version](platform::World& w) {
    Morvet::Connector* c = w.CreateObject("Connector")->AddComponent<Morvet::Connector>();
    Morvet::ApplyOnlineSettings(ctx, *c);
    c->gameVersion = version;
  });
}

void RunReferee(const RefereeJob& job, const std::atomic<bool>& stop) {
  log::SetThreadTag("referee " + job.room);
  platform::ContextOptions co;
  co.name = "referee";
  co.seed = job.seed;
  platform::Context ctx(co);
  platform::ContextScope scope(ctx);
  ctx.Get<platform::Settings>() = job.settings;
  if (!job.content.empty()) ctx.Get<platform::Resources>().SetRoot(job.content);
  Morvet::Localization::Locale::Of(ctx).SetCurrentLanguage("English");
  RegisterHeadlessScenes(ctx, job.version);

  net::ClientSettings cs;
  cs.regions.SetFallback("in-process");
  auto& network = ctx.Get<platform::Network>();
  network.Attach(
      std::make_unique<net::Client>([&job](const std::string&) { return job.connect(); }, SteadySeconds, cs));
  net::Client& client = *network.client();
  auto& stored = ctx.Get<Morvet::ConnectionSettings>();
  stored.nickname = kRefereeName;
  stored.fixedRegion.clear();
  client.Connect(job.version, kRefereeName, "");
  if (!FrameUntil(ctx, job, stop, kJoinTimeout, [&] { return client.IsConnectedAndReady(); })) {
    log::Warn("referee: no connection to the service for room ", job.room);
    return;
  }
  client.JoinRoom(job.room);
  if (!FrameUntil(ctx, job, stop, kJoinTimeout, [&] { return client.InRoom() || !client.IsConnected(); }) ||
      !client.InRoom()) {
    log::Info("referee: room ", job.room, " no longer wants a referee");
    return;
  }
  // The lobby's connector is made once the room is joined, so it never looks
  // for the lobby; it takes the room as the menu's connector takes a join.
  // A room whose scene is loaded already has it loaded by the join.
  if (client.CurrentRoom()->scene.empty()) {
    ctx.scenes().LoadScene(kLobbyScene);
    ctx.Tick(0);
    if (Morvet::Connector* c = Morvet::Connector::instance(ctx)) c->OnJoinedRoom();
  }
  log::Info("referee: refereeing room ", job.room, " as participant ", client.LocalNumber());
  const auto& ledger = ctx.Get<Morvet::ClaimLedger>();
  int refused = 0;
  while (!stop.load(std::memory_order_relaxed) && client.InRoom()) {
    const double frameStart = SteadySeconds();
    ctx.TickFromClock();
    if (job.claimsRefused && ledger.total() != refused)
      job.claimsRefused->fetch_add(static_cast<std::uint64_t>(ledger.total() - refused), std::memory_order_relaxed);
    refused = ledger.total();
    const double left = job.frameSeconds - (SteadySeconds() - frameStart);
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
  }
  log::Info("referee: room ", job.room, " done; ", ledger.total(), " claims refused");
  client.Disconnect();
  for (int i = 0; i < 3; ++i) ctx.Tick(0);
}

}  // namespace referee
