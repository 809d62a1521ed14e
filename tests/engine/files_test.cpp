// The persistent data folder and its atomic whole-file writes.
#include "engine/io/files.h"
#include "support/small_disk.h"
#include "support/temp_folder.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace fs = std::filesystem;
using engine::Files;

namespace {

// Gives each test its own folder and an emptied log, so that expectations can count log lines from
// zero and list the folder exactly. The log is reached through engine::log() and outlives a test,
// which is why it is cleared here and again inside tests that count a later step.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::freshFolder("files");
    engine::log().setQuiet(true);
    engine::log().clear();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Everything in the folder but the lock that every Files holds; a leftover temporary file shows up here.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    // Looks at the top level only: a subfolder shows up as its bare name, and its contents need a
    // check of their own.
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename() != engine::kDataFolderLockName) names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so sorting is what lets callers compare against a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(FilesTest, CreatesTheDataFolderWhenMissing) {
  const fs::path data = folder_ / "deeper" / "bubblequiz";
  const Files files(data);
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_EQ(files.persistentDataPath(), data);
}

TEST_F(FilesTest, ExistsOnlyForFiles) {
  const Files files(folder_);
  ASSERT_TRUE(files.writeAllBytes(folder_ / "categories_3.txt", "{}"));
  fs::create_directory(folder_ / "a-folder");
  EXPECT_TRUE(files.exists(folder_ / "categories_3.txt"));
  EXPECT_FALSE(files.exists(folder_ / "categories_4.txt"));
  EXPECT_FALSE(files.exists(folder_ / "a-folder"));
}

TEST_F(FilesTest, WriteReplacesTheOldFileAndLeavesNoTemporary) {
  const Files files(folder_);
  const fs::path target = folder_ / "cat.png";
  // The explicit length of 10 keeps the bytes after the embedded zero; built from the literal
  // alone, the string would end after "\x89PNG".
  const std::string binary("\x89PNG\0\r\n\x1a\n\xff", 10);
  // The first version has 34 bytes and the second 10, so a write over the old file without
  // truncation would leave a tail that the read below exposes.
  ASSERT_TRUE(files.writeAllBytes(target, "a longer first version of the file"));
  ASSERT_TRUE(files.writeAllBytes(target, binary));
  EXPECT_EQ(files.readAllBytes(target), binary);
  EXPECT_EQ(entries(), std::vector<std::string>{"cat.png"});
}

TEST_F(FilesTest, TemporariesThatAKillLeftAreRemovedAtTheStartAndNothingElse) {
  fs::create_directories(folder_ / "media");
  // The first two names have the full temporary shape: a leading dot, ".tmp-" and six letters or
  // digits. The others each miss part of it: no ".tmp-", no leading dot, or eight characters at
  // the end instead of six.
  for (const fs::path& file :
       {folder_ / ".settings.txt.tmp-a1B2c3", folder_ / "media" / ".fox.png.tmp-Zz0099", folder_ / "settings.txt",
        folder_ / ".hidden", folder_ / "a.tmp-123456", folder_ / ".x.tmp-toolong7"})
    std::ofstream(file) << "x";
  // The clean-up happens in the constructor, so the files have to exist before this line.
  const Files files(folder_);
  EXPECT_EQ(entries(),
            (std::vector<std::string>{".hidden", ".x.tmp-toolong7", "a.tmp-123456", "media", "settings.txt"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "media"));
}

TEST_F(FilesTest, OneProcessAtATimeHoldsTheFolderAndItsLiveTemporariesStay) {
  // Held in an optional so that the folder can be released in mid-test by reset().
  std::optional<Files> holder(std::in_place, folder_);
  // A write of the holder under way, as a second start would find it.
  const fs::path live = folder_ / ".settings.txt.tmp-a1B2c3";
  // Has to come after the holder is constructed, whose own start would otherwise remove this file
  // as stale.
  std::ofstream(live) << "half";
  try {
    const Files second(folder_);
    ADD_FAILURE() << "a second Files took the folder that the first holds";
  } catch (const engine::DataFolderInUse& refused) {
    EXPECT_NE(std::string(refused.what()).find(folder_.string()), std::string::npos) << refused.what();
    // Both objects live in this process, so the holder that the message names is our own process
    // id. The refusal therefore also works within one process.
    EXPECT_NE(std::string(refused.what()).find("process " + std::to_string(::getpid())), std::string::npos)
        << refused.what();
  }
  EXPECT_TRUE(fs::exists(live)) << "the refused start removed the holder's temporary";
  holder.reset();
  const Files next(folder_);
  EXPECT_FALSE(fs::exists(live)) << "once no one holds the folder, what a write left is stale";
}

// Fills the disk with files of this size straight into the folder (as earlier runs could have left them), each
// written a second after the one before; their paths, oldest first.
std::vector<fs::path> fillWith(const fs::path& folder, const std::string& stem, std::size_t bytes) {
  fs::create_directories(folder);
  std::vector<fs::path> files;
  // Times are set by hand because files written this quickly could share a timestamp. Starting an
  // hour back, file 0 is 3600 seconds old and file 5 is 3595.
  const auto first = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (int i = 0;; ++i) {
    const fs::path file = folder / (stem + std::to_string(i));
    std::ofstream out(file, std::ios::binary);
    // The flush makes a full disk show in the stream state now rather than at close. It also
    // leaves nothing to write at close, which would overwrite the time set below.
    out << std::string(bytes, 'm') << std::flush;
    // The file that failed is cut short, so it is removed and the returned list holds whole files
    // only.
    if (!out) {
      out.close();
      fs::remove(file);
      return files;
    }
    fs::last_write_time(file, first + std::chrono::seconds(i));
    files.push_back(file);
  }
}

TEST_F(FilesTest, OnAFullDiskTheCacheGivesWayOldestFirstAndTheWriteIsTriedAgain) {
  testsupport::SmallDisk disk(256);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  Files files(disk.path());
  files.keepAsCache(disk.path() / "media", 1 << 20, 16 << 10);
  const std::vector<fs::path> media = fillWith(disk.path() / "media", "picture", 16 << 10);
  ASSERT_GT(media.size(), 8u);

  // One removal cannot make room: less than 16 KiB is free after the filling, and one media file
  // brings that to less than 32 KiB, short of the 40 KiB here.
  const std::string settings(40 << 10, 's');
  EXPECT_TRUE(files.writeAllBytes(disk.path() / "settings.txt", settings));
  EXPECT_EQ(files.readAllBytes(disk.path() / "settings.txt"), settings);
  EXPECT_FALSE(fs::exists(media.front())) << "the oldest media file gave way";
  EXPECT_TRUE(fs::exists(media.back())) << "only as much gave way as the write needed";
  EXPECT_EQ(Files::storageTrouble(), Files::StorageTrouble::None);
  // Counts from SetUp, so several files giving way for one write still add up to a single line.
  EXPECT_EQ(engine::log().lines().size(), 1u) << "the give-way is said";

  // The cache keeps its room for the game's own files, and within its budget its oldest files go.
  EXPECT_FALSE(files.writeAllBytes(disk.path() / "media" / "huge.png", std::string(200 << 10, 'h')));
  // Waits for this path before looking, so that a file landing late would be noticed.
  Files::waitForWrites(disk.path() / "media" / "huge.png");
  EXPECT_FALSE(fs::exists(disk.path() / "media" / "huge.png"));
}

TEST_F(FilesTest, AFullOrReadOnlyDiskIsSaidOnceAndKnownUntilAWriteLandsAgain) {
  testsupport::SmallDisk disk(128);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  std::optional<Files> files(std::in_place, disk.path());
  const fs::path settings = disk.path() / "settings.txt";
  ASSERT_TRUE(files->writeAllBytes(settings, "kept"));
  // No folder is declared a cache in this test, so nothing can give way, and under 8 KiB stays
  // free for the 32 KiB writes below.
  const std::vector<fs::path> ballast = fillWith(disk.path(), "ballast", 8 << 10);

  engine::log().clear();
  EXPECT_FALSE(files->writeAllBytes(settings, std::string(32 << 10, 'n')));
  EXPECT_FALSE(files->writeAllBytes(settings, std::string(32 << 10, 'n')));
  // The state is static, shared by all Files objects in the process, and so outlasts the resets
  // further down.
  EXPECT_EQ(Files::storageTrouble(), Files::StorageTrouble::Full);
  EXPECT_EQ(engine::log().lines().size(), 1u);
  EXPECT_EQ(files->readAllBytes(settings), "kept");

  for (const fs::path& file : ballast) fs::remove(file);
  EXPECT_TRUE(files->writeAllBytes(settings, "room again"));
  EXPECT_EQ(Files::storageTrouble(), Files::StorageTrouble::None);

  // A disk made read-only between two runs (one held open for writing cannot be).
  files.reset();
  ASSERT_TRUE(disk.setReadOnly(true));
  files.emplace(disk.path());
  // Drops whatever opening the folder logged, so the count below covers just the two refused
  // writes.
  engine::log().clear();
  EXPECT_FALSE(files->writeAllBytes(settings, "on a read-only disk"));
  EXPECT_FALSE(files->writeAllBytes(settings, "on a read-only disk"));
  EXPECT_EQ(Files::storageTrouble(), Files::StorageTrouble::ReadOnly);
  EXPECT_EQ(engine::log().lines().size(), 1u);
  EXPECT_EQ(files->readAllBytes(settings), "room again");
  // Released before the disk is switched back, then opened anew, as in the switch to read-only.
  files.reset();
  ASSERT_TRUE(disk.setReadOnly(false));
  files.emplace(disk.path());
  EXPECT_TRUE(files->writeAllBytes(settings, "writable"));
  EXPECT_EQ(Files::storageTrouble(), Files::StorageTrouble::None);
}

TEST_F(FilesTest, ReadingAMissingFileGivesNothing) {
  const Files files(folder_);
  EXPECT_EQ(files.readAllBytes(folder_ / "absent.txt"), std::nullopt);
  // On Linux a folder can be opened for reading, so a successful open alone does not prove that
  // there is a file to read.
  EXPECT_EQ(files.readAllBytes(folder_), std::nullopt);
}

TEST_F(FilesTest, AFailedWriteKeepsTheOldStateAndLogsOneLine) {
  const Files files(folder_);
  fs::create_directory(folder_ / "taken");
  // The file inside would reveal a write that replaced or emptied the folder.
  ASSERT_TRUE(files.writeAllBytes(folder_ / "taken" / "inside.txt", "kept"));

  struct Case {
    const char* what;
    fs::path target;
  };
  const Case cases[] = {
      {"the target is a folder", folder_ / "taken"},
      {"the folder does not exist", folder_ / "nowhere" / "file.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case, so that each failure has to log its own single line.
    engine::log().clear();
    EXPECT_FALSE(files.writeAllBytes(c.target, "new bytes"));
    EXPECT_EQ(engine::log().lines().size(), 1u);
  }
  EXPECT_EQ(files.readAllBytes(folder_ / "taken" / "inside.txt"), "kept");
  // Shows both that no temporary stayed behind and that the missing "nowhere" was not created.
  EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
}

// Runs body in a child process and returns its exit status (or -signal).
template <class Body>
int inChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A full disk or a quota cuts a write short half-way; the file size limit does the same even for root.
TEST_F(FilesTest, AWriteCutShortByTheFileSizeLimitKeepsTheOldFile) {
  const Files files(folder_);
  const fs::path target = folder_ / "categories_7.txt";
  ASSERT_TRUE(files.writeAllBytes(target, "old catalogue"));

  // The limit is set in a child because it would otherwise bind the rest of the test run. SIGXFSZ
  // is ignored so that exceeding it makes the write fail with an error instead of killing the
  // process.
  const int status = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Of the 1 MiB written below, at most the first 4096 bytes fit in a file.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    engine::log().clear();
    const bool written = files.writeAllBytes(target, std::string(1 << 20, 'x'));
    // A failed expectation in the child would not reach the parent's results, so the outcome
    // travels as the exit status. The log checked is the child's own copy.
    return !written && engine::log().lines().size() == 1 ? 0 : 1;
  });

  EXPECT_EQ(status, 0);
  EXPECT_EQ(files.readAllBytes(target), "old catalogue");
  EXPECT_EQ(entries(), std::vector<std::string>{"categories_7.txt"});
}

// A reader after a crash finds a whole file: the first one or one of the versions written after it.
TEST_F(FilesTest, AWriterKilledAtAnyMomentNeverLeavesAPartialFile) {
  const Files files(folder_);
  const fs::path target = folder_ / "settings.txt";
  // Large enough that a kill within the first 30 milliseconds has a fair chance of landing inside
  // a write.
  const std::size_t size = 4 << 20;
  ASSERT_TRUE(files.writeAllBytes(target, "first"));

  // The fixed seed repeats the same delays in each run, though where a kill lands still depends on
  // scheduling.
  std::mt19937 random(20261222);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Each version repeats one letter, so a mix of two versions can be told from a whole one.
      for (char letter = 'a';; letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1))
        files.writeAllBytes(target, std::string(size, letter));
    }
    ::usleep(std::uniform_int_distribution<int>(0, 30000)(random));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const std::optional<std::string> found = files.readAllBytes(target);
    ASSERT_TRUE(found);
    const bool first = *found == "first";
    // The size is compared first, which also keeps front() from being called on an empty string. A
    // file of the right size that is half 'a' and half 'b' fails the second part.
    const bool whole = found->size() == size && found->find_first_not_of(found->front()) == std::string::npos;
    ASSERT_TRUE(first || whole) << "round " << round << ": " << found->size() << " bytes";
  }
}

TEST(DefaultPersistentDataPath, FollowsXdgDataHomeElseHome) {
  const char* const dataHome = std::getenv("XDG_DATA_HOME");
  const char* const home = std::getenv("HOME");
  // Copied into strings at once, since the pointers from getenv may stop being valid when setenv
  // changes the variable.
  const std::string oldData = dataHome ? dataHome : "";
  const std::string oldHome = home ? home : "";

  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(engine::defaultPersistentDataPath("bubblequiz"), fs::path("/srv/data/bubblequiz"));
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/child", 1);
  // A relative XDG_DATA_HOME counts as unset, so the path falls back to HOME.
  EXPECT_EQ(engine::defaultPersistentDataPath("bubblequiz"), fs::path("/home/child/.local/share/bubblequiz"));
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(engine::defaultPersistentDataPath("bubblequiz"), fs::path("/home/child/.local/share/bubblequiz"));

  ::setenv("HOME", oldHome.c_str(), 1);
  if (!oldData.empty()) ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
}

}  // namespace
