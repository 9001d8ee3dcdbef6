#include "platform/prefs/ClientStorage.h"

#include <algorithm>
#include <memory>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/ProtectedPrefs.h"

namespace platform {

namespace {
// Saves the store at the end of every frame in which it changed, so writes
// persist without every caller saving (a crash loses at most one frame).
// While saving fails (a full disk, a read-only folder) the retries back off,
// from one second up to a minute.
class PrefStoreAutoSave final : public Subsystem {
 public:
  explicit PrefStoreAutoSave(Context& ctx) : ctx_(ctx) { ctx_.AddSubsystem(this); }
  ~PrefStoreAutoSave() override { ctx_.RemoveSubsystem(this); }
  void EndFrame() override {
    auto* store = ctx_.Find<PrefStore>();
    const double now = ctx_.clock().RealSeconds();
    if (!store || !store->changed() || now < retryAt_) return;
    if (store->Save()) {
      wait_ = 0;
      return;
    }
    wait_ = wait_ <= 0 ? 1 : std::min(wait_ * 2, 60.0);
    retryAt_ = now + wait_;
  }

 private:
  Context& ctx_;
  double wait_ = 0, retryAt_ = 0;
};
}  // namespace

PrefStore& OpenClientStorage(Context& ctx, std::string_view explicitDir) {
  const auto dir = prefs::ResolveDataDir(explicitDir);
  ctx.Remove<ProtectedPrefs>();
  if (!prefs::EnsureDataDir(dir)) {
    log::Warn("Settings will not be kept: no usable data folder");
    ctx.Put(std::make_unique<DataFolder>());
    return ctx.Put(std::make_unique<PrefStore>());
  }
  ctx.Put(std::make_unique<DataFolder>(DataFolder{dir}));
  log::Info("Data folder: ", dir.string());
  auto& store = ctx.Put(std::make_unique<PrefStore>(PrefStore::FileIn(dir)));
  if (!ctx.Find<PrefStoreAutoSave>()) ctx.Put(std::make_unique<PrefStoreAutoSave>(ctx));
  return store;
}

ProtectedPrefs& ProtectedPrefsOf(Context& ctx) {
  if (auto* found = ctx.Find<ProtectedPrefs>()) return *found;
  const DataFolder* folder = ctx.Find<DataFolder>();
  std::filesystem::path keyFile;
  if (folder && !folder->dir.empty()) keyFile = ProtectedPrefs::KeyFileIn(folder->dir);
  return ctx.Put(std::make_unique<ProtectedPrefs>(ctx.Get<PrefStore>(), keyFile));
}

}  // namespace platform
