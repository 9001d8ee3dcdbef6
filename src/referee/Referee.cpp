#include "referee/Referee.h"

#include <chrono>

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

Referee::Referee(RefereeJob job) : job_(std::move(job)) {
  platform::ContextOptions co;
  co.name = "referee " + job_.room;
  co.seed = job_.seed;
  ctx_ = std::make_unique<platform::Context>(co);
  platform::Context& ctx = *ctx_;
  platform::ContextScope scope(ctx);
  ctx.Get<platform::Settings>() = job_.settings;
  if (!job_.content.empty()) ctx.Get<platform::Resources>().SetRoot(job_.content);
  Morvet::Localization::Locale::Of(ctx).SetCurrentLanguage("English");
  RegisterHeadlessScenes(ctx, job_.version);

  net::ClientSettings cs;
  cs.regions.SetFallback("in-process");
  auto& network = ctx.Get<platform::Network>();
  network.Attach(
      std::make_unique<net::Client>([this](const std::string&) { return job_.connect(); }, SteadySeconds, cs));
  client_ = network.client();
  auto& stored = ctx.Get<Morvet::ConnectionSettings>();
  stored.nickname = kRefereeName;
  stored.fixedRegion.clear();
  client_->Connect(job_.version, kRefereeName, "");
  phaseUntil_ = SteadySeconds() + kJoinTimeout;
}

Referee::~Referee() = default;

bool Referee::Step(bool stop) {
  if (phase_ == Phase::Done) return false;
  platform::Context& ctx = *ctx_;
  platform::ContextScope scope(ctx);
  if (stop) {
    Finish();
    return false;
  }
  ctx.TickFromClock();
  switch (phase_) {
    case Phase::Connecting:
      if (client_->IsConnectedAndReady()) {
        client_->JoinRoom(job_.room);
        phase_ = Phase::Joining;
        phaseUntil_ = SteadySeconds() + kJoinTimeout;
      } else if (SteadySeconds() >= phaseUntil_) {
        log::Warn("referee: no connection to the service for room ", job_.room);
        phase_ = Phase::Done;
      }
      break;
    case Phase::Joining:
      if (client_->InRoom()) {
        // The lobby's connector is made once the room is joined, so it never
        // looks for the lobby; it takes the room as the menu's connector
        // takes a join. A room whose scene is loaded already has it loaded
        // by the join.
        if (client_->CurrentRoom()->scene.empty()) {
          ctx.scenes().LoadScene(kLobbyScene);
          ctx.Tick(0);
          if (Morvet::Connector* c = Morvet::Connector::instance(ctx)) c->OnJoinedRoom();
        }
        log::Info("referee: refereeing room ", job_.room, " as participant ", client_->LocalNumber());
        phase_ = Phase::Refereeing;
      } else if (!client_->IsConnected() || SteadySeconds() >= phaseUntil_) {
        log::Info("referee: room ", job_.room, " no longer wants a referee");
        phase_ = Phase::Done;
      }
      break;
    case Phase::Refereeing: {
      const int refused = ctx.Get<Morvet::ClaimLedger>().total();
      if (job_.claimsRefused && refused != refused_)
        job_.claimsRefused->fetch_add(static_cast<std::uint64_t>(refused - refused_), std::memory_order_relaxed);
      refused_ = refused;
      if (!client_->InRoom()) Finish();
      break;
    }
    case Phase::Done: break;
  }
  return phase_ != Phase::Done;
}

void Referee::Finish() {
  if (phase_ == Phase::Refereeing) {
    log::Info("referee: room ", job_.room, " done; ", ctx_->Get<Morvet::ClaimLedger>().total(), " claims refused");
    client_->Disconnect();
    for (int i = 0; i < 3; ++i) ctx_->Tick(0);
  }
  phase_ = Phase::Done;
}

}  // namespace referee
