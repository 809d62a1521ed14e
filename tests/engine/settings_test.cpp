// Stored settings: durable at once, typed, and readable line by line after damage.
#include "support/temp_folder.h"
#include "engine/settings.h"

#include "engine/files.h"
#include "engine/log.h"
#include "engine/trace.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <sstream>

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
      {"cut in the middle of the last line",
       [](const std::string& t) { return t.substr(0, t.size() - 8); }, true, false},
      {"cut inside the value of the last line",
       [](const std::string& t) { return t.substr(0, t.find("Merhaba") + 3); }, true, false},
      {"a garbage line in the middle",
       [](const std::string& t) { return t.substr(0, t.find("i\tb")) + "not a setting at all\n" + t.substr(t.find("i\tb")); },
       true, true},
      {"binary junk between lines",
       [](const std::string& t) { return t.substr(0, t.find("s\tc")) + std::string("\0\xff\xfe\n\x01\x02\n", 7) + t.substr(t.find("s\tc")); },
       true, true},
      {"one digit of a value changed",
       [](const std::string& t) { std::string d = t; d[d.find("\t42\t") + 1] = '7'; return d; }, false, true},
      {"the checksum of a line changed",
       [](const std::string& t) { std::string d = t; d[d.find('\n', d.find("i\tb")) - 1] ^= 1; return d; }, false, true},
      {"lines run together",
       [](const std::string& t) { std::string d = t; d.erase(d.find('\n', d.find("i\tb")), 1); return d; }, false, false},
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

TEST_F(SettingsTest, EveryWriteIsTraced) {
  std::ostringstream out;
  engine::trace().setOutput(&out);
  Settings settings(file_);
  settings.setInt("AvatarNumber", 0);
  settings.setString("sepetTab_2Secilen1", "3");
  settings.deleteKey("AvatarNumber");
  settings.deleteKey("never stored");

  std::vector<nlohmann::json> events;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["event"], "setting");
  EXPECT_EQ(events[0]["key"], "AvatarNumber");
  EXPECT_EQ(events[0]["value"], 0);
  EXPECT_EQ(events[1]["key"], "sepetTab_2Secilen1");
  EXPECT_EQ(events[1]["value"], "3");
  EXPECT_TRUE(events[2]["value"].is_null());
}

}  // namespace
