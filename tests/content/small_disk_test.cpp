// A data folder on a disk with little room: the background media fetch must never take the room that the
// child's progress needs.
#include "support/small_disk.h"
#include "content/media_cache.h"
#include "engine/io/files.h"
#include "game_run.h"

#include <gtest/gtest.h>

namespace {

using contenttest::GameRun;
using tools_test::ServerProcess;

TEST(SmallDisk, OnA256KiBDiskTheLanguageChoiceIsKeptAndTheNextStartGoesToTheLevelScreen) {
  testsupport::SmallDisk disk(256);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  ServerProcess server({});
  ASSERT_TRUE(server.listening()) << server.firstLine();

  {
    GameRun first(disk.path());
    first.start(server.port(), engine::NetworkMode::On);
    first.runSplash();
    ASSERT_EQ(first.runtime().sceneIndex(), 1) << "a first start asks for the language";
    first.session().chooseLanguage(1);
    // The background fetch has the time to fetch every media file the server has.
    first.runFor(30);
    EXPECT_EQ(engine::Files::storageTrouble(), engine::Files::StorageTrouble::None);
  }
  GameRun second(disk.path());
  second.start(server.port(), engine::NetworkMode::On);
  second.runSplash();
  EXPECT_EQ(second.runtime().sceneIndex(), 2) << "the language choice was lost";
  EXPECT_EQ(second.session().place().language, 1);
}

}  // namespace
