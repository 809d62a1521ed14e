// The real game in a real window: started under a virtual X display, it takes its own screenshot, which must
// show the canvas at the window's size and not be blank.
#include "engine/media/picture.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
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
  // Takes the first free display from :91 on. Test runs side by side may race for one: Xvfb writes its
  // pid into the display's lock file, so a display counts as ours only once the lock names our server.
  explicit VirtualDisplay(const std::string& size = "720x1280") {
    for (int n = 91; n < 191 && !ready(); ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists(lockFile(n))) continue;
      number_ = n;
      pid_ = spawn({kXvfb.string(), ":" + std::to_string(n), "-screen", "0", size + "x24", "-nolisten", "tcp"}, {});
      if (!waitUntilOurs()) stop();
    }
  }
  ~VirtualDisplay() { stop(); }
  bool ready() const { return pid_ && fs::exists(socket()) && lockHolder() == pid_; }
  std::string display() const { return ":" + std::to_string(number_); }

 private:
  static fs::path lockFile(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }
  fs::path socket() const { return "/tmp/.X11-unix/X" + std::to_string(number_); }
  pid_t lockHolder() const {
    std::ifstream lock(lockFile(number_));
    long pid = 0;
    return lock >> pid ? static_cast<pid_t>(pid) : 0;
  }
  // False when the server ended (another took the display) or never got ready in 15 s.
  bool waitUntilOurs() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!ready() && std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ready();
  }
  void stop() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    finish(pid_, std::chrono::seconds(10));
    pid_ = 0;
  }

  int number_ = 0;
  pid_t pid_ = 0;
};

// What the game in a window on a display showed: its screenshot after 30 frames, and what the display
// knows of its window.
struct WindowRun {
  engine::PictureRef screenshot;
  std::string windowClass;  // X's WM_CLASS of the game's window
  std::string icon;         // its _NET_WM_ICON: width, height, then the pixels
};

std::string outputOf(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");  // NOLINT(cert-env33-c): our own fixed command, no outside input
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  for (std::size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), got);
  pclose(pipe);
  return out;
}

// The id of the display's window titled "bubblequiz", once it is there (at most 30 s); "" when it never is.
std::string gameWindowOn(const VirtualDisplay& display) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    std::istringstream tree(outputOf("xwininfo -display " + display.display() + " -root -tree 2>/dev/null"));
    for (std::string line; std::getline(tree, line);) {
      if (line.find("\"bubblequiz\"") == std::string::npos) continue;
      std::istringstream words(line);
      std::string id;
      words >> id;
      return id;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// One property of a window, as xprop prints it (`format` as xprop's -f takes it, "" for xprop's own).
std::string windowProperty(const VirtualDisplay& display, const std::string& window, const std::string& property,
                           const std::string& format = "") {
  std::string formatOption = format.empty() ? "" : " -f " + property + " " + format;
  return outputOf("xprop -display " + display.display() + " -id " + window + formatOption + " " + property +
                  " 2>/dev/null");
}

WindowRun runInWindow(const VirtualDisplay& display, const std::string& name, std::vector<std::string> options) {
  fs::path dir = testsupport::freshFolder(name);
  fs::path shot = dir / "window.png";
  // The wait keeps the window open while its class is read.
  std::ofstream(dir / "script.txt") << "frames 30\nscreenshot " << shot.string() << "\nwait 2\nquit\n";
  const fs::path game = fs::path(BUBBLEQUIZ_BIN_DIR) / "bubblequiz";
  std::vector<std::string> command = {game.string(), "--data-dir", (dir / "data").string(),      "--network",
                                      "off",         "--script",   (dir / "script.txt").string()};
  command.insert(command.end(), options.begin(), options.end());
  pid_t run = spawn(command,
                    // X's drivers and the session bus keep memory until exit that a leak checker cannot
                    // tell from ours; every headless run still checks our own code for leaks.
                    {"DISPLAY=" + display.display(), "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
  WindowRun result;
  if (run == 0) return result;
  std::string window = gameWindowOn(display);
  if (!window.empty()) {
    result.windowClass = windowProperty(display, window, "WM_CLASS");
    result.icon = windowProperty(display, window, "_NET_WM_ICON", "32c");
  }
  EXPECT_EQ(finish(run, std::chrono::seconds(120)), 0);
  std::ifstream in(shot, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  result.screenshot = engine::pictureFromBytes(bytes.str(), "window.png");
  fs::remove_all(dir);
  return result;
}

bool windowTestsCanRun() { return fs::exists(kXvfb) && fs::exists(fs::path(BUBBLEQUIZ_BIN_DIR) / "bubblequiz"); }

TEST(Window, TheGameInAWindowTakesAScreenshotOfWhatItShows) {
  if (!windowTestsCanRun()) GTEST_SKIP() << "needs Xvfb (scripts/setup.sh installs xvfb and xauth) and the game";
  VirtualDisplay display;
  ASSERT_TRUE(display.ready()) << "Xvfb did not start";
  WindowRun run = runInWindow(display, "window", {});
  const engine::PictureRef& picture = run.screenshot;
  ASSERT_TRUE(picture) << "no screenshot";
  // The window keeps the canvas's portrait proportions.
  EXPECT_NEAR(static_cast<double>(picture->width()) / picture->height(), 1200.0 / 1920.0, 0.01);
  std::set<std::uint32_t> colours;
  const std::vector<std::uint8_t> rgba = picture->pixels().rgba;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += std::size_t{4} * 97)
    colours.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
  EXPECT_GT(colours.size(), 20u) << "the screenshot is nearly blank";
}

TEST(Window, OnASmallScreenItFitsWholeAndFullscreenFillsTheScreen) {
  if (!windowTestsCanRun()) GTEST_SKIP() << "needs Xvfb (scripts/setup.sh installs xvfb and xauth) and the game";
  VirtualDisplay display("1366x768");
  ASSERT_TRUE(display.ready()) << "Xvfb did not start";
  WindowRun windowed = runInWindow(display, "window-small", {});
  ASSERT_TRUE(windowed.screenshot);
  // The largest window of the canvas's shape: the screen's whole height.
  EXPECT_EQ(windowed.screenshot->height(), 768);
  EXPECT_EQ(windowed.screenshot->width(), 480);
  // The desktop entry's StartupWMClass (packaging/) names it.
  EXPECT_NE(windowed.windowClass.find("\"org.bubblequiz.game\""), std::string::npos) << windowed.windowClass;
  EXPECT_NE(windowed.icon.find("= 256, 256, "), std::string::npos) << "no icon: " << windowed.icon.substr(0, 80);

  WindowRun fullscreen = runInWindow(display, "window-full", {"--fullscreen"});
  ASSERT_TRUE(fullscreen.screenshot);
  EXPECT_EQ(fullscreen.screenshot->width(), 1366);
  EXPECT_EQ(fullscreen.screenshot->height(), 768);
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
