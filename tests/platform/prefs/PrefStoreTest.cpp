#include "platform/prefs/PrefStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "platform/prefs/AtomicFile.h"
#include "platform/prefs/TempDir.h"

namespace {
namespace fs = std::filesystem;
using platform::PrefStore;
using testing_support::TempDir;

std::string ReadFile(const fs::path& p) {
  std::string s;
  platform::prefs::ReadWholeFile(p, s);
  return s;
}

// Binary mode writes the bytes unchanged. The stream is a temporary, so the file is closed when
// the statement ends and a store can open it right after.
void WriteFile(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Calling rfind with position 0 matches only at the very start of the name, which makes it a
// prefix test.
int CountFilesStartingWith(const fs::path& dir, const std::string& prefix) {
  int n = 0;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
  return n;
}

TEST(PrefStore, ValuesSurviveRestartWithTheirTypes) {
  TempDir dir;
  const auto file = PrefStore::FileIn(dir.path());
  {
    PrefStore store(file);
    EXPECT_EQ(store.openState(), PrefStore::OpenState::New);
    store.SetInt("COINS", -42);
    store.SetFloat("MusicVolume", 0.3f);
    store.SetString("name", "Zoë \"the\"\ttab");
    store.SetString("empty", "");
    // JSON has no number for infinity, so this value must survive by some other form in the file.
    store.SetFloat("weird", std::numeric_limits<float>::infinity());
  }  // destructor saves
  PrefStore store(file);
  EXPECT_EQ(store.openState(), PrefStore::OpenState::Loaded);
  EXPECT_EQ(store.GetInt("COINS"), -42);
  // Compared exactly: the text in the file must hold enough digits to give back the same float.
  EXPECT_EQ(store.GetFloat("MusicVolume"), 0.3f);
  EXPECT_EQ(store.GetString("name"), "Zoë \"the\"\ttab");
  // GetString returns "" for a missing key too, so only HasKey shows that the empty string was
  // stored.
  EXPECT_TRUE(store.HasKey("empty"));
  EXPECT_TRUE(std::isinf(store.GetFloat("weird")));
  // A key read as another type than stored gives the default.
  EXPECT_EQ(store.GetInt("MusicVolume", 7), 7);
  EXPECT_EQ(store.GetString("COINS", "d"), "d");
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetString("missing"), "");
}

TEST(PrefStore, DeleteAndOverwriteWithOtherType) {
  TempDir dir;
  PrefStore store(PrefStore::FileIn(dir.path()));
  store.SetInt("k", 1);
  // A key holds one value whatever its type, so the string replaces the number and reading an int
  // gives the default.
  store.SetString("k", "now a string");
  EXPECT_EQ(store.GetInt("k", -1), -1);
  store.DeleteKey("k");
  EXPECT_FALSE(store.HasKey("k"));
  store.SetInt("a", 1);
  store.DeleteAll();
  EXPECT_EQ(store.size(), 0u);
  // An emptied store must be written as well, or the next start would bring old entries back.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(PrefStore(PrefStore::FileIn(dir.path())).size(), 0u);
}

TEST(PrefStore, InMemoryStoreWritesNothing) {
  PrefStore store;
  store.SetInt("x", 1);
  // Without a file there is nothing to write, and that counts as success.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.openState(), PrefStore::OpenState::InMemory);
  EXPECT_EQ(store.GetInt("x"), 1);
}

// Files that are not a store the program wrote: each is set aside, never lost.
TEST(PrefStore, CorruptFileIsKeptAsideAndStoreStartsEmpty) {
  // The last case passes its length because it begins with a zero byte, where a plain C string
  // would end.
  const std::string cases[] = {
      "",                                                               // empty (e.g. a truncated write elsewhere)
      "{\"version\":1,\"entries\":{\"COINS\":{\"int\":5}",              // cut off mid-document
      "[1,2,3]",                                                        // not an object
      "{\"version\":1}",                                                // no entries
      "{\"version\":1,\"entries\":{\"COINS\":{\"int\":\"5\"}}}",        // wrong value type
      "{\"version\":1,\"entries\":{\"COINS\":{\"int\":99999999999}}}",  // out of range
      std::string("\x00\xff\xfe garbage", 12),
  };
  for (const auto& content : cases) {
    TempDir dir;
    const auto file = PrefStore::FileIn(dir.path());
    WriteFile(file, content);
    PrefStore store(file);
    EXPECT_EQ(store.openState(), PrefStore::OpenState::Recovered) << content;
    EXPECT_EQ(store.size(), 0u);
    ASSERT_FALSE(store.setAsidePath().empty());
    EXPECT_EQ(ReadFile(store.setAsidePath()), content) << "the damaged file is kept byte for byte";
    store.SetInt("COINS", 3);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(PrefStore(file).GetInt("COINS"), 3);
    // Counted after the save and another opening: the rewritten file loads normally, so no second
    // copy is set aside.
    EXPECT_EQ(CountFilesStartingWith(dir.path(), "prefs.json.corrupt-"), 1);
  }
}

// A bad entry costs that entry alone; the file as it was is kept aside.
TEST(PrefStore, BadEntriesAreDroppedAndEveryGoodOneIsKept) {
  const std::string good = "\"NAME\":{\"string\":\"ann\"},\"VOLUME\":{\"float\":0.5},\"LEVEL\":{\"int\":7}";
  const std::string bad[] = {
      "\"COINS\":{\"int\":1000000000000000000000000000000}",  // 10^30
      "\"COINS\":{\"int\":-3000000000}",
      "\"COINS\":{\"int\":\"5\"}",
      "\"COINS\":{\"float\":[1]}",
      "\"COINS\":{\"int\":1,\"float\":2}",
      "\"COINS\":7",
  };
  for (const auto& entry : bad) {
    TempDir dir;
    const auto file = PrefStore::FileIn(dir.path());
    const std::string content = "{\"version\":1,\"entries\":{" + good + "," + entry + "}}";
    WriteFile(file, content);
    {
      PrefStore store(file);
      EXPECT_EQ(store.openState(), PrefStore::OpenState::Recovered) << entry;
      EXPECT_EQ(store.size(), 3u) << entry;
      EXPECT_EQ(store.GetString("NAME"), "ann");
      EXPECT_EQ(store.GetFloat("VOLUME"), 0.5f);
      EXPECT_EQ(store.GetInt("LEVEL"), 7);
      EXPECT_FALSE(store.HasKey("COINS"));
      ASSERT_FALSE(store.setAsidePath().empty());
      EXPECT_EQ(ReadFile(store.setAsidePath()), content) << "the damaged file is kept byte for byte";
      EXPECT_EQ(ReadFile(file), content) << "the store file stays until the good entries are saved";
    }
    PrefStore again(file);
    EXPECT_EQ(again.openState(), PrefStore::OpenState::Loaded) << "saved again without the bad entry";
    EXPECT_EQ(again.GetInt("LEVEL"), 7);
    EXPECT_EQ(CountFilesStartingWith(dir.path(), "prefs.json.corrupt-"), 1);
  }
}

TEST(PrefStore, AStorePastItsSizeLimitIsRefusedAndKeptAside) {
  std::string manyEntries = "{\"version\":1,\"entries\":{";
  for (std::size_t i = 0; i <= PrefStore::kMaxEntries; ++i)
    manyEntries += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":{\"int\":1}";
  manyEntries += "}}";
  std::string manyBytes = "{\"version\":1,\"entries\":{\"big\":{\"string\":\"";
  manyBytes += std::string(PrefStore::kMaxFileBytes, 'x') + "\"}}}";
  for (const std::string* content : {&manyEntries, &manyBytes}) {
    TempDir dir;
    const auto file = PrefStore::FileIn(dir.path());
    WriteFile(file, *content);
    PrefStore store(file);
    EXPECT_EQ(store.openState(), PrefStore::OpenState::Recovered);
    EXPECT_EQ(store.size(), 0u);
    ASSERT_FALSE(store.setAsidePath().empty());
    EXPECT_EQ(fs::file_size(store.setAsidePath()), content->size());
    EXPECT_FALSE(fs::exists(file));
  }
  // Nor does a store grow past the limit on disk: the save is refused with the reason.
  TempDir dir;
  PrefStore store(PrefStore::FileIn(dir.path()));
  for (std::size_t i = 0; i <= PrefStore::kMaxEntries; ++i) store.SetInt("k" + std::to_string(i), 1);
  EXPECT_FALSE(store.Save());
  EXPECT_NE(store.TakeSaveFailure().find("over its limit"), std::string::npos);
  store.DeleteAll();
  EXPECT_TRUE(store.Save());
}

TEST(PrefStore, UnreadableFileIsKeptAside) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads everything";
  TempDir dir;
  const auto file = PrefStore::FileIn(dir.path());
  // The content is valid, so the missing read permission alone causes the recovery.
  WriteFile(file, "{\"version\":1,\"entries\":{}}");
  fs::permissions(file, fs::perms::none);
  PrefStore store(file);
  EXPECT_EQ(store.openState(), PrefStore::OpenState::Recovered);
  // Moving a file aside needs rights on its folder, not on the file, so this works although the
  // content cannot be read.
  EXPECT_TRUE(fs::exists(store.setAsidePath()));
}

// A process killed after writing the new file but before putting it in place
// leaves the previous store intact; the next start reads it and tidies up.
TEST(PrefStore, CrashBetweenWriteAndRenameKeepsPreviousStore) {
  TempDir dir;
  const auto file = PrefStore::FileIn(dir.path());
  {
    PrefStore store(file);
    store.SetInt("COINS", 100);
    ASSERT_TRUE(store.Save());
  }
  {
    PrefStore store(file);
    store.SetInt("COINS", 200);
    // The hook runs once the temporary file is written and before it replaces the store. The
    // exception leaves Save at that point, so the temporary file stays behind as it would after a
    // kill.
    store.SetBeforeRenameHookForTesting([] { throw std::runtime_error("killed"); });
    EXPECT_THROW(store.Save(), std::runtime_error);
    EXPECT_EQ(CountFilesStartingWith(dir.path(), "prefs.json.tmp-"), 1);
    EXPECT_EQ(PrefStore(file).GetInt("COINS"), 100) << "the old store is still whole";
    // The destructor saves pending changes, so the hook has to go first: an exception escaping a
    // destructor would end the program.
    store.SetBeforeRenameHookForTesting({});
    store.DeleteAll();  // nothing of this process reaches the disk any more
    store.SetInt("COINS", 100);
  }
  PrefStore after(file);
  EXPECT_EQ(after.openState(), PrefStore::OpenState::Loaded);
  EXPECT_EQ(after.GetInt("COINS"), 100);
  // The temporary file of the interrupted save is gone once a later store has opened the folder.
  EXPECT_EQ(CountFilesStartingWith(dir.path(), "prefs.json.tmp-"), 0);
}

TEST(PrefStore, FirstWriteCrashLeavesNoStoreRatherThanAnEmptyOne) {
  TempDir dir;
  const auto file = PrefStore::FileIn(dir.path());
  std::string error;
  platform::prefs::AtomicWriteOptions options;
  options.beforeRename = [] { throw std::runtime_error("killed"); };
  // Here the write is called directly, with no earlier file to fall back on. The target must not
  // appear half made.
  EXPECT_THROW(platform::prefs::WriteFileAtomically(file, "{}", &error, options), std::runtime_error);
  EXPECT_FALSE(fs::exists(file));
  // With no file in place the next start is New and not Recovered: nothing was damaged, so nothing
  // is set aside.
  EXPECT_EQ(PrefStore(file).openState(), PrefStore::OpenState::New);
}

TEST(PrefStore, SavedFileIsPrivateToTheUser) {
  TempDir dir;
  const auto file = PrefStore::FileIn(dir.path());
  PrefStore store(file);
  store.SetInt("a", 1);
  ASSERT_TRUE(store.Save());
  // Masks out the owner's bits, so the check fails if group or others have any right at all.
  const auto perms = fs::status(file).permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(PrefStore, FailedSaveKeepsChangesPending) {
  TempDir dir;
  // The parent folder does not exist, so the write cannot succeed. Save does not create it.
  PrefStore store(dir / "missing-folder" / "prefs.json");
  store.SetInt("a", 1);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(store.changed());
  fs::create_directory(dir / "missing-folder");
  // The same store saves without the value being set again, because the failed attempt left the
  // change pending.
  EXPECT_TRUE(store.Save());
  EXPECT_FALSE(store.changed());
}

TEST(PrefStore, AFailingSaveIsReportedOncePerRunOfFailures) {
  TempDir dir;
  PrefStore store(dir / "missing-folder" / "prefs.json");
  store.SetInt("a", 1);
  EXPECT_FALSE(store.Save());
  // Two failures in a row leave a single message. Taking it clears it, and a third failure of the
  // same run adds none.
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.TakeSaveFailure().empty());
  EXPECT_TRUE(store.TakeSaveFailure().empty()) << "told once";
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(store.TakeSaveFailure().empty());
  fs::create_directory(dir / "missing-folder");
  // A successful save ends the run of failures, so the next failure counts as the first of a new
  // one.
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(store.TakeSaveFailure().empty());
  fs::remove_all(dir / "missing-folder");
  // Gives Save a pending change again after the success above.
  store.SetInt("a", 2);
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.TakeSaveFailure().empty()) << "a new run of failures is told again";
}

}  // namespace
