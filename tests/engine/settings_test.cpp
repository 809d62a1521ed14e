// Stored settings: durable, written in order off the main thread, typed, and readable line by line after
// damage.
#include "engine/io/settings.h"
#include "support/temp_folder.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/files.h"
#include "engine/scene/runtime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using engine::Settings;

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::freshFolder("settings");
    file_ = folder_ / "settings.txt";
    engine::log().setQuiet(true);
    engine::log().clear();
  }
  void TearDown() override {
    engine::trace().setOutput(nullptr);
    fs::remove_all(folder_);
  }

  std::string fileText() const { return engine::Files::readAllBytes(file_).value_or(""); }
  void replaceFile(const std::string& text) const { ASSERT_TRUE(engine::Files::writeAllBytes(file_, text)); }

  // A run of two empty scenes, "first" and "second", with its data folder in the test's folder.
  engine::RuntimeOptions twoEmptyScenes() const {
    engine::RuntimeOptions options;
    options.dataDir = folder_ / "data";
    options.layoutDir = folder_ / "layouts";
    options.sceneLayouts = {"first", "second"};
    fs::create_directories(options.layoutDir / "scenes");
    for (const std::string& scene : options.sceneLayouts)
      std::ofstream(options.layoutDir / "scenes" / (scene + ".json")) << "{}";
    return options;
  }

  fs::path folder_;
  fs::path file_;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  {
    Settings settings(file_);
    settings.setInt("firstOpen", 1);
    settings.setInt("JsonVersion", -1);
    settings.setString("sepetTab_1_Images0", "1,4,5");
    settings.setInt("selectedLang", 2);
    settings.setInt("selectedLang", 3);
  }
  const Settings restarted(file_);
  EXPECT_EQ(restarted.getInt("firstOpen", 0), 1);
  EXPECT_EQ(restarted.getInt("JsonVersion", 7), -1);
  EXPECT_EQ(restarted.getInt("selectedLang", 0), 3);
  EXPECT_EQ(restarted.getString("sepetTab_1_Images0", ""), "1,4,5");
  EXPECT_FALSE(restarted.hasKey("AvatarNumber"));
  EXPECT_EQ(restarted.getInt("AvatarNumber", 1), 1);
}

TEST_F(SettingsTest, AValueOfTheOtherTypeReadsAsTheFallback) {
  Settings settings(file_);
  settings.setString("lang0pizzaPart1", "7");
  settings.setInt("packetType1", 4);
  EXPECT_EQ(settings.getInt("lang0pizzaPart1", -5), -5);
  EXPECT_EQ(settings.getString("packetType1", "none"), "none");
  EXPECT_TRUE(settings.hasKey("packetType1"));
}

TEST_F(SettingsTest, DeletedKeysStayDeletedAfterARestart) {
  Settings settings(file_);
  settings.setInt("packetType2", 3);
  settings.setInt("packetType3", 1);
  settings.deleteKey("packetType2");
  EXPECT_FALSE(settings.hasKey("packetType2"));
  const Settings restarted(file_);
  EXPECT_FALSE(restarted.hasKey("packetType2"));
  EXPECT_EQ(restarted.getInt("packetType3", 0), 1);
}

TEST_F(SettingsTest, AwkwardKeysAndValuesRoundTrip) {
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"newlines", "one\ntwo\r\nthree\n"},
      {"tabs", "\tleft\tright\t"},
      {"backslashes", "\\x41 \\\\ \\"},
      {"unicode", "Türkçe — ünlü 🍕 日本語"},
      {"control bytes", std::string("a\0b\x01\x1f\x7f", 6)},
      {"key\twith\ttabs\nand a newline", "value"},
      {"", "an empty key"},
  };
  {
    Settings settings(file_);
    for (const auto& [key, value] : cases) settings.setString(key, value);
    settings.setInt("lowest", INT_MIN);
    settings.setInt("highest", INT_MAX);
  }
  const Settings restarted(file_);
  for (const auto& [key, value] : cases) EXPECT_EQ(restarted.getString(key, "fallback"), value) << key;
  EXPECT_EQ(restarted.getInt("lowest", 0), INT_MIN);
  EXPECT_EQ(restarted.getInt("highest", 0), INT_MAX);
  EXPECT_TRUE(engine::log().lines().empty());
}

// Lines as devices already store them, checksums and all: they read, and writing the same values again
// gives the very same bytes.
TEST_F(SettingsTest, AStoredFileReadsAndIsWrittenAgainByteForByte) {
  const std::string stored =
      "i\tJsonVersion\t-1\tb2699ddf\n"
      "i\tfirstOpen\t1\ta3f45462\n"
      "s\tsepetTab_1_Images0\t1,4,5\t278e5817\n"
      "s\ttürkçe\ta\\x09b\\\\c\td9216c99\n";
  replaceFile(stored);
  {
    const Settings read(file_);
    EXPECT_EQ(read.getInt("JsonVersion", 7), -1);
    EXPECT_EQ(read.getInt("firstOpen", 0), 1);
    EXPECT_EQ(read.getString("sepetTab_1_Images0", ""), "1,4,5");
    EXPECT_EQ(read.getString("türkçe", ""), "a\tb\\c");
    EXPECT_TRUE(engine::log().lines().empty());
  }
  fs::remove(file_);
  {
    Settings written(file_);
    written.setString("türkçe", "a\tb\\c");
    written.setString("sepetTab_1_Images0", "1,4,5");
    written.setInt("firstOpen", 1);
    written.setInt("JsonVersion", -1);
  }
  EXPECT_EQ(fileText(), stored);
}

// A file another program wrote out of order, with a key twice: the last line of a key wins, as when lines
// were read one after another, and the next write puts every key once, in order.
TEST_F(SettingsTest, AFileOutOfOrderReadsAsWrittenAndIsWrittenBackInOrder) {
  replaceFile(
      "i\tfirstOpen\t1\ta3f45462\n"
      "i\tJsonVersion\t-1\tb2699ddf\n"
      "s\tsepetTab_1_Images0\t1,4,5\t278e5817\n"
      "i\tfirstOpen\t0\td4f364f4\n");
  {
    Settings read(file_);
    EXPECT_EQ(read.getInt("firstOpen", 7), 0);
    EXPECT_EQ(read.getInt("JsonVersion", 7), -1);
    EXPECT_EQ(read.keysStartingWith("sepetTab_"), std::vector<std::string>{"sepetTab_1_Images0"});
    read.setInt("AvatarNumber", 0);
    EXPECT_EQ(read.keysStartingWith(""),
              (std::vector<std::string>{"JsonVersion", "firstOpen", "sepetTab_1_Images0", "AvatarNumber"}));
  }
  EXPECT_EQ(fileText(),
            "i\tAvatarNumber\t0\tdc61c8a6\n"
            "i\tJsonVersion\t-1\tb2699ddf\n"
            "i\tfirstOpen\t0\td4f364f4\n"
            "s\tsepetTab_1_Images0\t1,4,5\t278e5817\n");
}

// Three stored keys, then damage to the file; keys whose lines are whole must still read, and a damaged
// key must read as its fallback, never as a wrong value.
TEST_F(SettingsTest, ADamagedFileLosesOnlyTheDamagedLines) {
  struct Case {
    const char* what;
    std::string (*damage)(const std::string& text);
    bool keepsB;
    bool keepsC;
  };
  const Case cases[] = {
      {"cut in the middle of the last line", [](const std::string& t) { return t.substr(0, t.size() - 8); }, true,
       false},
      {"cut inside the value of the last line", [](const std::string& t) { return t.substr(0, t.find("Merhaba") + 3); },
       true, false},
      {"a garbage line in the middle",
       [](const std::string& t) {
         return t.substr(0, t.find("i\tb")) + "not a setting at all\n" + t.substr(t.find("i\tb"));
       },
       true, true},
      {"binary junk between lines",
       [](const std::string& t) {
         return t.substr(0, t.find("s\tc")) + std::string("\0\xff\xfe\n\x01\x02\n", 7) + t.substr(t.find("s\tc"));
       },
       true, true},
      {"one digit of a value changed",
       [](const std::string& t) {
         std::string d = t;
         d[d.find("\t42\t") + 1] = '7';
         return d;
       },
       false, true},
      {"the checksum of a line changed",
       [](const std::string& t) {
         std::string d = t;
         d[d.find('\n', d.find("i\tb")) - 1] ^= 1;
         return d;
       },
       false, true},
      {"lines run together",
       [](const std::string& t) {
         std::string d = t;
         d.erase(d.find('\n', d.find("i\tb")), 1);
         return d;
       },
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file_);
    {
      Settings settings(file_);
      settings.setInt("a", -9);
      settings.setInt("b", 42);
      settings.setString("c", "Merhaba dünya");
    }
    replaceFile(c.damage(fileText()));
    engine::log().clear();

    Settings damaged(file_);
    EXPECT_EQ(damaged.getInt("a", 0), -9);
    EXPECT_EQ(damaged.getInt("b", 0), c.keepsB ? 42 : 0);
    EXPECT_EQ(damaged.getString("c", "fallback"), c.keepsC ? "Merhaba dünya" : "fallback");
    EXPECT_FALSE(engine::log().lines().empty());

    // The next write stores a clean file with everything that could still be read.
    damaged.setInt("d", 1);
    engine::log().clear();
    const Settings restarted(file_);
    EXPECT_EQ(restarted.getInt("a", 0), -9);
    EXPECT_EQ(restarted.hasKey("b"), c.keepsB);
    EXPECT_EQ(restarted.getInt("d", 0), 1);
    EXPECT_TRUE(engine::log().lines().empty());
  }
}

TEST_F(SettingsTest, AFileOfPureJunkReadsAsEmpty) {
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) % 256);
  replaceFile(junk);
  const Settings settings(file_);
  EXPECT_EQ(settings.getInt("firstOpen", 0), 0);
  EXPECT_FALSE(settings.hasKey("firstOpen"));
}

TEST_F(SettingsTest, AFileOfManyJunkLinesNamesTheFirstFewAndCountsTheRest) {
  std::string junk;
  for (int i = 0; i < 5000; ++i) junk += "junk " + std::to_string(i) + "\n";
  replaceFile(junk);
  engine::log().clear();
  const Settings settings(file_);
  std::vector<std::string> lines = engine::log().lines();
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_NE(lines[0].find("line 1 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[20].find("4980 more unreadable lines"), std::string::npos) << lines[20];
}

TEST_F(SettingsTest, EveryChangeAndEveryWriteIsTraced) {
  std::ostringstream out;
  engine::trace().setOutput(&out);
  Settings settings(file_);
  settings.setInt("AvatarNumber", 0);
  settings.setString("sepetTab_2Secilen1", "3");
  settings.deleteKey("AvatarNumber");
  settings.deleteKey("never stored");
  {
    Settings::Batch batch(settings);
    settings.setInt("firstOpen", 1);
    settings.setInt("selectedLang", 2);
  }
  engine::trace().setOutput(nullptr);

  std::vector<nlohmann::json> events;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  std::vector<std::string> kinds;
  kinds.reserve(events.size());
  for (const auto& event : events) kinds.push_back(event["event"]);
  EXPECT_EQ(kinds, (std::vector<std::string>{"setting", "settingsWrite", "setting", "settingsWrite", "setting",
                                             "settingsWrite", "setting", "setting", "settingsWrite"}));
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0]["key"], "AvatarNumber");
  EXPECT_EQ(events[0]["value"], 0);
  EXPECT_EQ(events[2]["key"], "sepetTab_2Secilen1");
  EXPECT_EQ(events[2]["value"], "3");
  EXPECT_TRUE(events[4]["value"].is_null());
  EXPECT_EQ(events[8]["keys"], 3);
}

// The integer value of a key as the file on disk holds it, read without waiting for any write; nullopt
// when the file or the key is not there. Fails the test for a file that is not whole lines of four fields.
std::optional<int> storedInt(const fs::path& file, const std::string& key) {
  std::string text = engine::Files::readAllBytes(file).value_or("");
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "a torn file";
  std::istringstream lines(text);
  std::optional<int> found;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 3) << "a torn line: " << line;
    if (line.rfind("i\t" + key + "\t", 0) == 0) found = std::stoi(line.substr(key.size() + 3));
  }
  return found;
}

TEST_F(SettingsTest, WritesLandWholeAndInOrderWhileTheGameGoesOn) {
  Settings settings(file_);
  settings.setString("padding", std::string(20000, 'x'));  // so that a write takes long enough to be caught
  std::vector<int> seen;
  std::thread reader([&] {
    for (std::optional<int> n; n != 300;)
      if ((n = storedInt(file_, "n"))) seen.push_back(*n);
  });
  for (int n = 0; n <= 300; ++n) settings.setInt("n", n);
  settings.waitForWrites();
  reader.join();
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "an older file replaced a newer one";
}

TEST_F(SettingsTest, ABatchIsOneWriteWhenItEnds) {
  Settings settings(file_);
  settings.setInt("packets", 3);
  {
    Settings::Batch batch(settings);
    settings.setInt("packets", 2);
    settings.setInt("packetType1", 4);
    {
      Settings::Batch inner(settings);
      settings.setInt("hat", 1);
    }
    settings.waitForWrites();
    EXPECT_EQ(storedInt(file_, "packets"), 3) << "nothing of the batch is stored before it ends";
    EXPECT_EQ(storedInt(file_, "hat"), std::nullopt);
    EXPECT_EQ(settings.getInt("packets", 0), 2) << "but it reads at once";
  }
  settings.waitForWrites();
  EXPECT_EQ(storedInt(file_, "packets"), 2);
  EXPECT_EQ(storedInt(file_, "packetType1"), 4);
  EXPECT_EQ(storedInt(file_, "hat"), 1);
}

// A write of many megabytes takes the writer far longer than a frame takes the game, so a scene change or
// an end that did not wait would find the old file.
TEST_F(SettingsTest, ASceneChangeAndTheEndOfTheRunWaitForPendingWrites) {
  engine::RuntimeOptions options = twoEmptyScenes();
  fs::path file = options.dataDir / "settings.txt";
  const std::string large(3'000'000, 'm');
  {
    engine::Runtime runtime(options);
    runtime.loadScene(0);
    runtime.settings().setString("large", large);
    runtime.settings().setInt("step", 1);
    runtime.loadScene(1);
    runtime.runFrame();
    ASSERT_EQ(runtime.sceneIndex(), 1);
    EXPECT_EQ(storedInt(file, "step"), 1) << "the scene changed before the write landed";

    runtime.settings().setString("large", large + "n");
    runtime.settings().setInt("step", 2);
  }
  EXPECT_EQ(storedInt(file, "step"), 2) << "the run ended before the write landed";
}

// A window's frames do not wait for the disk: it goes on showing its screen until the write that leads away
// from it has landed, and only then opens the next one, which so finds the choice stored. The writer is held
// on another file meanwhile, so the settings' write waits behind it.
TEST_F(SettingsTest, AWindowKeepsItsScreenWithoutWaitingUntilTheWriteThatLeadsAwayHasLanded) {
  engine::RuntimeOptions options = twoEmptyScenes();
  options.headless = false;  // the wall clock, as a window runs
  engine::Runtime runtime(options);
  runtime.loadScene(0);

  std::promise<void> letGo;
  std::once_flag released;
  auto release = [&] { std::call_once(released, [&] { letGo.set_value(); }); };
  engine::Files::writeAllBytesLater(options.dataDir / "held.bin", [held = letGo.get_future().share()] {
    held.wait();
    return std::string("held");
  });
  // A frame that waited for the write would wait until this lets the writer go, and find the scene changed.
  std::promise<void> framesDone;
  std::thread watchdog([&, done = framesDone.get_future()] {
    done.wait_for(std::chrono::seconds(5));
    release();
  });
  runtime.settings().setInt("step", 1);
  runtime.loadScene(1);
  for (int frame = 0; frame < 3; ++frame) runtime.runFrame();
  EXPECT_EQ(runtime.sceneIndex(), 0) << "the frame waited for the disk, or the screen changed before the write";

  framesDone.set_value();
  watchdog.join();
  runtime.settings().waitForWrites();
  runtime.runFrame();
  EXPECT_EQ(runtime.sceneIndex(), 1);
  EXPECT_EQ(storedInt(options.dataDir / "settings.txt", "step"), 1);
}

}  // namespace
