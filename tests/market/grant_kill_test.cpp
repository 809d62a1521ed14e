// A grant turns four stored slots into one stored packet. Killed at any moment, the game leaves either the
// full column and the old count, or the cleared column and the count one higher: never the column lost
// without its packet, nor the packet granted while the column stays.
#include "support/temp_folder.h"
#include "content/rewards.h"
#include "content/stored_keys.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// The game on the category screen, whose wheel finds the full column at once and spins it into a packet.
pid_t startGame(const fs::path& data) {
  pid_t child = ::fork();
  if (child == 0) {
    std::string program = std::string(BUBBLEQUIZ_BIN_DIR) + "/bubblequiz";
    std::string dataDir = data.string();
    const char* args[] = {program.c_str(), "--headless", "--network", "off", "--scene", "3", "--seconds", "4",
                          "--data-dir", dataDir.c_str(), nullptr};
    ::freopen("/dev/null", "w", stderr);
    ::execv(program.c_str(), const_cast<char* const*>(args));
    ::_exit(127);
  }
  return child;
}

void storeFullColumn(const fs::path& data, int packets) {
  engine::Settings settings(data / "settings.txt");
  for (int slot : content::columnSlots(1)) content::earnSlot(settings, 0, slot);
  settings.setInt(content::keys::packetCount(2), packets);
}

TEST(Grant, AKillAtAnyMomentKeepsTheWholeGrantOrNoneOfIt) {
  fs::path data = testsupport::freshFolder("grant-kill");
  // How long a whole run takes here (a sanitizer build is slower): the kills fall anywhere within it.
  storeFullColumn(data, 0);
  auto began = std::chrono::steady_clock::now();
  pid_t whole = startGame(data);
  ASSERT_GT(whole, 0);
  ::waitpid(whole, nullptr, 0);
  auto runMicroseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count());

  std::mt19937 random(20261224);
  int before = 0, after = 0;
  for (int round = 0; round < 24; ++round) {
    storeFullColumn(data, round);
    pid_t game = startGame(data);
    ASSERT_GT(game, 0);
    ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, runMicroseconds)(random)));
    ::kill(game, SIGKILL);
    ::waitpid(game, nullptr, 0);

    engine::Settings settings(data / "settings.txt");
    int earned = 0;
    for (int slot : content::columnSlots(1)) earned += content::slotEarned(settings, 0, slot);
    int packets = content::packetCount(settings, 2);
    ASSERT_TRUE((earned == 4 && packets == round) || (earned == 0 && packets == round + 1))
        << "round " << round << ": " << earned << " slots earned, " << packets << " packets";
    (earned == 4 ? before : after) += 1;
  }
  // Both ends were seen, so the kills fell on each side of the grant.
  EXPECT_GT(before, 0);
  EXPECT_GT(after, 0);
}

}  // namespace
