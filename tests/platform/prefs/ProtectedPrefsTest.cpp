/*
 * Checks the layer that enciphers keys and values before they go into a PrefStore, using a secret
 * kept in a separate key file. A value can be read back only with the same secret, under the same
 * name and as the same type; otherwise the caller gets the default. The tests reopen stores with
 * the same, another, a damaged or a deleted key file, and edit stored entries directly through the
 * PrefStore beneath. Entries that the current secret cannot open are dropped, while plain entries
 * in the same store stay.
 */
#include "platform/prefs/ProtectedPrefs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/TempDir.h"

namespace {
namespace fs = std::filesystem;
using platform::PrefStore;
using platform::ProtectedPrefs;
using testing_support::TempDir;

TEST(ProtectedPrefs, RoundTripAcrossRestartsWithoutKeysOrValuesInTheClear) {
  TempDir dir;
  const auto file = PrefStore::FileIn(dir.path());
  const auto keyFile = ProtectedPrefs::KeyFileIn(dir.path());
  const std::string doc = "{\"coins\":123,\"player_id\":\"secret-id\"}";
  {
    PrefStore store(file);
    ProtectedPrefs prefs(store, keyFile);
    prefs.SetBool("is_first_time_in_game", false);
    prefs.SetString("game_data_", doc);
    prefs.SetInt("best_score", -7);
    prefs.SetFloat("f", 0.1f);
    ASSERT_TRUE(prefs.Flush());
  }
  std::string raw;
  ASSERT_TRUE(platform::prefs::ReadWholeFile(file, raw));
  // Looks for key names as well as parts of the values, since both have to be unreadable in the
  // file.
  for (const char* clear : {"is_first_time_in_game", "game_data_", "best_score", "secret-id", "coins"})
    EXPECT_EQ(raw.find(clear), std::string::npos) << clear << " is visible in the store file";

  PrefStore store(file);
  ProtectedPrefs prefs(store, keyFile);
  // The default is the opposite of the stored value, so a failed read cannot pass for a good one.
  EXPECT_FALSE(prefs.GetBool("is_first_time_in_game", true));
  EXPECT_EQ(prefs.GetString("game_data_"), doc);
  EXPECT_EQ(prefs.GetInt("best_score"), -7);
  EXPECT_EQ(prefs.GetFloat("f"), 0.1f);
  EXPECT_TRUE(prefs.GetBool("absent", true));
  EXPECT_EQ(prefs.GetString("absent", "dflt"), "dflt");
}

TEST(ProtectedPrefs, KeyFileIsCreatedOnceAndPrivate) {
  TempDir dir;
  const auto keyFile = ProtectedPrefs::KeyFileIn(dir.path());
  // An in-memory store, so the key file is the only file involved.
  PrefStore store;
  std::string first, second;
  {
    ProtectedPrefs prefs(store, keyFile);
    ASSERT_TRUE(platform::prefs::ReadWholeFile(keyFile, first));
  }
  // The second object must load the secret it finds. A new one would make all values written
  // before unreadable.
  ProtectedPrefs again(store, keyFile);
  ASSERT_TRUE(platform::prefs::ReadWholeFile(keyFile, second));
  EXPECT_EQ(first.size(), ProtectedPrefs::kSecretSize);
  EXPECT_EQ(first, second);
  EXPECT_EQ(fs::status(keyFile).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(ProtectedPrefs, StoresOfDifferentSecretsCannotReadEachOther) {
  TempDir a, b;
  PrefStore store;
  ProtectedPrefs pa(store, ProtectedPrefs::KeyFileIn(a.path()));
  pa.SetString("game_data_", "mine");
  // Both objects share one store, so the second meets an entry made with the first one's secret.
  // The name under which an entry is stored depends on the secret too.
  ProtectedPrefs pb(store, ProtectedPrefs::KeyFileIn(b.path()));
  EXPECT_NE(pa.StoredKey("game_data_"), pb.StoredKey("game_data_"));
  EXPECT_EQ(pb.GetString("game_data_", "none"), "none");
}

TEST(ProtectedPrefs, TamperedOrSwappedValuesReadAsDefault) {
  PrefStore store;
  ProtectedPrefs prefs(store, {});
  prefs.SetInt("a", 1);
  prefs.SetInt("b", 2);
  // A value copied under another key is refused.
  store.SetString(prefs.StoredKey("b"), store.GetString(prefs.StoredKey("a")));
  // The entry copied from "a" holds a valid 1, yet -1 comes back: a value is bound to the name it
  // was written under.
  EXPECT_EQ(prefs.GetInt("b", -1), -1);
  // Garbage and flipped bits too.
  store.SetString(prefs.StoredKey("a"), "not base64 !!");
  EXPECT_EQ(prefs.GetInt("a", -1), -1);
  prefs.SetInt("c", 3);
  std::string v = store.GetString(prefs.StoredKey("c"));
  // Picks 'B' if the character is already 'A', so the text always changes and still consists of
  // base64 characters. The refusal must therefore come from checking the content, not from
  // decoding the text.
  v[v.size() / 2] = v[v.size() / 2] == 'A' ? 'B' : 'A';
  store.SetString(prefs.StoredKey("c"), v);
  EXPECT_EQ(prefs.GetInt("c", -1), -1);
  // Reading with another type than written gives the default.
  prefs.SetString("s", "12");
  // The text "12" would parse as a number, but the type is kept with the value and must match.
  EXPECT_EQ(prefs.GetInt("s", -1), -1);
}

TEST(ProtectedPrefs, DamagedKeyFileIsKeptAsideAndReplaced) {
  TempDir dir;
  const auto keyFile = ProtectedPrefs::KeyFileIn(dir.path());
  // Five bytes, which is not the size of a secret. The stream closes at the end of the statement,
  // before the key file is read.
  std::ofstream(keyFile) << "short";
  PrefStore store;
  ProtectedPrefs prefs(store, keyFile);
  // The replacement secret is usable at once, without a restart.
  prefs.SetInt("x", 5);
  EXPECT_EQ(prefs.GetInt("x"), 5);
  std::string aside, fresh;
  ASSERT_TRUE(platform::prefs::ReadWholeFile(fs::path(keyFile.string() + ".corrupt"), aside));
  EXPECT_EQ(aside, "short");
  ASSERT_TRUE(platform::prefs::ReadWholeFile(keyFile, fresh));
  EXPECT_EQ(fresh.size(), ProtectedPrefs::kSecretSize);
}

TEST(ProtectedPrefs, ALostKeyFileDropsTheValuesNobodyCanReadAnyMore) {
  TempDir dir;
  const auto file = PrefStore::FileIn(dir.path());
  const auto keyFile = ProtectedPrefs::KeyFileIn(dir.path());
  {
    PrefStore store(file);
    store.SetString("plain", "kept");
    ProtectedPrefs prefs(store, keyFile);
    prefs.SetInt("coins", 50);
    prefs.SetInt("gems", 2);
    ASSERT_TRUE(prefs.Flush());
  }
  // The next object has to make a new secret, and the two values above can no longer be
  // deciphered.
  fs::remove(keyFile);
  PrefStore store(file);
  // One plain entry and two enciphered ones, all still in the file after the restart.
  ASSERT_EQ(store.size(), 3u);
  ProtectedPrefs prefs(store, keyFile);
  EXPECT_EQ(prefs.GetInt("coins", -1), -1);
  EXPECT_EQ(store.size(), 1u) << "the old entries do not pile up";
  EXPECT_EQ(store.GetString("plain"), "kept");
  // Values enciphered under another key file go as well.
  TempDir other;
  PrefStore foreign;
  ProtectedPrefs theirs(foreign, ProtectedPrefs::KeyFileIn(other.path()));
  theirs.SetInt("coins", 9);
  // This time the key file exists and is intact, so entries are also dropped when the secret is
  // not a new one.
  ProtectedPrefs ours(foreign, keyFile);
  EXPECT_EQ(ours.GetInt("coins", -1), -1);
  EXPECT_EQ(foreign.size(), 0u);
  ours.SetInt("coins", 10);
  // The counterpart: opening again with the same secret must leave its entries alone.
  ProtectedPrefs again(foreign, keyFile);
  EXPECT_EQ(again.GetInt("coins"), 10) << "its own values stay";
}

}  // namespace
