#include "platform/prefs/ClientStorage.h"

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
class PrefStoreAutoSave final : public Subsystem {
 public:
  explicit PrefStoreAutoSave(Context& ctx) : ctx_(ctx) { ctx_.AddSubsystem(this); }
  ~PrefStoreAutoSave() override { ctx_.RemoveSubsystem(this); }
  void EndFrame() override {
    if (auto* store = ctx_.Find<PrefStore>()) store->SaveIfChanged();
  }

 private:
  Context& ctx_;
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
