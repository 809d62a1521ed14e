// The real game in a real window: started under a virtual X display, it takes its own screenshot, which must
// show the canvas at the window's size and not be blank.
#include "engine/picture.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the C library's own

namespace {

namespace fs = std::filesystem;

const fs::path kXvfb = "/usr/bin/Xvfb";

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& extraEnvironment) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment(extraEnvironment);
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
  return pid;
}

// Waits for a process to end, at most `limit`; a process still running then is killed. Its exit code, or -1.
int finish(pid_t pid, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class VirtualDisplay {
 public:
  VirtualDisplay() {
    for (int n = 91; n < 191 && !pid_; ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        continue;
      number_ = n;
      pid_ = spawn({kXvfb.string(), ":" + std::to_string(n), "-screen", "0", "720x1280x24", "-nolisten", "tcp"}, {});
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (pid_ && !fs::exists(socket()) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ~VirtualDisplay() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    finish(pid_, std::chrono::seconds(10));
  }
  bool ready() const { return pid_ && fs::exists(socket()); }
  std::string display() const { return ":" + std::to_string(number_); }

 private:
  fs::path socket() const { return "/tmp/.X11-unix/X" + std::to_string(number_); }
  int number_ = 0;
  pid_t pid_ = 0;
};

TEST(Window, TheGameInAWindowTakesAScreenshotOfWhatItShows) {
  if (!fs::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb and xauth)";
  const fs::path game = fs::path(BUBBLEQUIZ_BIN_DIR) / "bubblequiz";
  if (!fs::exists(game)) GTEST_SKIP() << game << " is not built";
  VirtualDisplay display;
  ASSERT_TRUE(display.ready()) << "Xvfb did not start";

  fs::path dir = testsupport::freshFolder("window");
  fs::path shot = dir / "window.png";
  std::ofstream(dir / "script.txt") << "frames 30\nscreenshot " << shot.string() << "\nquit\n";

  pid_t run = spawn({game.string(), "--data-dir", (dir / "data").string(), "--network", "off", "--script",
                     (dir / "script.txt").string()},
                    // X's drivers and the session bus keep memory until exit that a leak checker cannot
                    // tell from ours; every headless run still checks our own code for leaks.
                    {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_NE(run, 0);
  ASSERT_EQ(finish(run, std::chrono::seconds(120)), 0);

  std::ifstream in(shot, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto picture = engine::pictureFromBytes(bytes.str(), "window.png");
  ASSERT_TRUE(picture) << "no screenshot at " << shot;
  // The window keeps the canvas's portrait proportions.
  EXPECT_NEAR(static_cast<double>(picture->width()) / picture->height(), 1200.0 / 1920.0, 0.01);
  std::set<std::uint32_t> colours;
  const std::vector<std::uint8_t> rgba = picture->pixels().rgba;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += std::size_t{4} * 97)
    colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
  EXPECT_GT(colours.size(), 20u) << "the screenshot is nearly blank";
  fs::remove_all(dir);
}

std::string textOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One game at a time keeps its progress in a data folder: a second start on it, in a window or headless, says
// so and ends with exit code 2 before it writes anything, and the first goes on as if it were alone.
TEST(Window, ASecondGameOnOneDataFolderIsRefusedAndTheFirstKeepsItsProgress) {
  if (!fs::exists(kXvfb)) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs xvfb and xauth)";
  const fs::path game = fs::path(BUBBLEQUIZ_BIN_DIR) / "bubblequiz";
  VirtualDisplay display;
  ASSERT_TRUE(display.ready()) << "Xvfb did not start";
  fs::path dir = testsupport::freshFolder("two-games");
  const fs::path data = dir / "data";
  std::ofstream(dir / "long.txt") << "wait 300\nquit\n";
  const std::string environment = "DISPLAY=" + display.display() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0";

  pid_t first = spawn({game.string(), "--data-dir", data.string(), "--network", "off", "--grant-packets", "1,0,0",
                       "--script", (dir / "long.txt").string()},
                      {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_NE(first, 0);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (textOf(data / "settings.txt").find("packetType1\t1") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(textOf(data / "settings.txt").find("packetType1\t1"), std::string::npos) << "the first game stored nothing";
  const std::string stored = textOf(data / "settings.txt");

  for (const std::string mode : {"--headless", ""}) {
    std::string command = "env " + environment;
    command += " " + game.string() + " " + mode + " --data-dir " + data.string();
    command += " --network off --grant-packets 0,2,0 --seconds 1";
    testsupport::CommandRun second = testsupport::runCommand(command);
    EXPECT_EQ(second.code, 2) << mode << ": " << second.output;
    EXPECT_NE(second.output.find("bubblequiz: the data folder " + data.string() + " is in use by process " +
                                 std::to_string(first)),
              std::string::npos)
        << mode << ": " << second.output;
  }
  EXPECT_EQ(textOf(data / "settings.txt"), stored) << "a refused start changed the first game's settings";
  kill(first, SIGTERM);
  EXPECT_EQ(finish(first, std::chrono::seconds(30)), 0);
  const std::string kept = textOf(data / "settings.txt");
  EXPECT_NE(kept.find("packetType1\t1"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("packetType2"), std::string::npos) << kept;
  fs::remove_all(dir);
}

}  // namespace
