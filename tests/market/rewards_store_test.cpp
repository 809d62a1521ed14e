// The rewards in the stored settings: the keys devices hold, slots and counts that read safely whatever
// the file holds, and the grant that turns a full column into a packet in one write.
#include "content/rewards.h"
#include "content/stored_keys.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// folder_ stands before settings_ because members are built in the order they are declared, and
// the settings file's path is made from the folder. Each test has its own fixture object, so no
// stored key or count passes from one test to the next through settings_.
class RewardStore : public ::testing::Test {
 protected:
  // Runs after the members are built, so the log starts empty even if opening the settings wrote
  // to it. The tests below count log lines exactly.
  void SetUp() override {
    engine::log().setQuiet(true);
    engine::log().clear();
  }
  fs::path folder_ = testsupport::freshFolder("rewards");
  engine::Settings settings_{folder_ / "settings.txt"};
};

TEST(StoredKeys, AreSpelledAsDevicesHoldThem) {
  EXPECT_EQ(content::keys::wheelSlot(2, 11), "lang2pizzaPart11");
  EXPECT_EQ(content::keys::packetCount(3), "packetType3");
  EXPECT_EQ(content::keys::ownedItems(1, 0), "sepetTab_1_Images0");
  EXPECT_EQ(content::keys::wornItem(2, 0), "sepetTab_2Secilen0");
  EXPECT_EQ(content::keys::kSelectedLanguage, "selectedLang");
}

// The expected slot is three times the row plus the column, with the row counted from zero and
// wrapping after four levels. Level 2, quiz 1 gives 3 + 1 = 4; level 8, quiz 2 has row 7 % 4 = 3
// and gives 9 + 2 = 11.
TEST(WheelSlots, ASlotIsItsLevelsRowAndItsQuizsColumn) {
  EXPECT_EQ(content::wheelSlotOf(2, 1), 4);
  EXPECT_EQ(content::wheelSlotOf(1, 0), 0);
  EXPECT_EQ(content::wheelSlotOf(4, 2), 11);
  // Levels 5 to 8 earn in the rows of levels 1 to 4: every slot earned is one the wheel shows.
  EXPECT_EQ(content::wheelSlotOf(5, 0), 0);
  EXPECT_EQ(content::wheelSlotOf(6, 1), 4);
  EXPECT_EQ(content::wheelSlotOf(8, 2), 11);
  EXPECT_EQ(content::columnSlots(1), (std::array<int, 4>{1, 4, 7, 10}));
}

// A flag that is absent or 0 is an ordinary "not earned" and stays silent. Another number, or a
// string even when it reads "1", is also not earned but leaves one log line.
TEST_F(RewardStore, ASlotIsEarnedOnlyWhenItsStoredFlagIsOne) {
  struct Case {
    std::function<void(engine::Settings&)> store;
    bool earned;
    bool logged;
  };
  const std::string key = "lang0pizzaPart5";
  const std::vector<Case> cases = {
      {[](engine::Settings&) {}, false, false},
      {[&](engine::Settings& s) { s.setInt(key, 1); }, true, false},
      {[&](engine::Settings& s) { s.setInt(key, 0); }, false, false},
      {[&](engine::Settings& s) { s.setInt(key, 2); }, false, true},
      {[&](engine::Settings& s) { s.setInt(key, -1); }, false, true},
      {[&](engine::Settings& s) { s.setString(key, "1"); }, false, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case starts with no stored key and an empty log; otherwise the value or warning of the
    // case before would count for this one.
    settings_.deleteKey(key);
    engine::log().clear();
    cases[i].store(settings_);
    EXPECT_EQ(content::slotEarned(settings_, 0, 5), cases[i].earned) << "case " << i;
    EXPECT_EQ(engine::log().lines().size(), cases[i].logged ? 1u : 0u) << "case " << i;
    // Nothing is ever stored for language 1, so this read must stay false even in the case where
    // language 0 has earned the slot. It comes after the line count, so it cannot disturb it.
    EXPECT_FALSE(content::slotEarned(settings_, 1, 5)) << "slots are per language";
  }
}

// Values outside the range go to the nearer end: -4 reads as 0 and 2,000,000,000 as 1,000,000,
// each with one log line. A string reads as 0, also logged, while a missing key is a silent 0.
TEST_F(RewardStore, APacketCountReadsWithinZeroAndAMillion) {
  struct Case {
    std::function<void(engine::Settings&)> store;
    int count;
    bool logged;
    std::string said = "";  // what the log line says, when there is one
  };
  const std::vector<Case> cases = {
      {[](engine::Settings&) {}, 0, false},
      {[](engine::Settings& s) { s.setInt("packetType2", INT_MIN); }, 0, true, "out of bounds"},
      {[](engine::Settings& s) { s.setInt("packetType2", 7); }, 7, false},
      {[](engine::Settings& s) { s.setInt("packetType2", -4); }, 0, true},
      {[](engine::Settings& s) { s.setInt("packetType2", 2'000'000'000); }, 1'000'000, true},
      {[](engine::Settings& s) { s.setString("packetType2", "many"); }, 0, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    settings_.deleteKey("packetType2");
    engine::log().clear();
    cases[i].store(settings_);
    EXPECT_EQ(content::packetCount(settings_, 2), cases[i].count) << "case " << i;
    EXPECT_EQ(engine::log().lines().size(), cases[i].logged ? 1u : 0u) << "case " << i;
    // The size check above does not stop the test when it fails, so an empty log has to be ruled
    // out before back() is called.
    if (!cases[i].said.empty() && !engine::log().lines().empty()) {
      EXPECT_NE(engine::log().lines().back().find(cases[i].said), std::string::npos) << engine::log().lines().back();
    }
  }
}

TEST_F(RewardStore, AGrantClearsItsColumnAndAddsOnePacketOfItsType) {
  // All twelve slots of language 1 are filled, so that the grant for column 1 can be seen to clear
  // slots 1, 4, 7 and 10 and leave the other eight.
  for (int slot = 0; slot < content::kWheelSlots; ++slot) content::earnSlot(settings_, 1, slot);
  // Column 1 pays into packet type 2, one above the column's index. Starting from 4 shows that the
  // grant adds to the count, giving 5, and does not overwrite it.
  settings_.setInt("packetType2", 4);
  content::grantPacket(settings_, 1, 1);
  for (int slot = 0; slot < content::kWheelSlots; ++slot)
    EXPECT_EQ(content::slotEarned(settings_, 1, slot), slot % 3 != 1) << "slot " << slot;
  EXPECT_EQ(content::packetCount(settings_, 2), 5);
  EXPECT_EQ(content::packetCount(settings_, 1), 0);
  // The second Settings object reads the same file, so the pending writes must have reached the
  // disk before it is opened.
  settings_.waitForWrites();
  engine::Settings reread(folder_ / "settings.txt");
  EXPECT_EQ(content::packetCount(reread, 2), 5);
  EXPECT_FALSE(content::slotEarned(reread, 1, 4));
}

// The integers of a stored settings file as it is on disk now.
std::map<std::string, int> storedIntegers(const fs::path& file) {
  // Fields are separated by tabs as type, key, value, and lines of a type other than "i" are
  // passed over. A file that cannot be read gives an empty map.
  std::map<std::string, int> values;
  std::istringstream lines(engine::Files::readAllBytes(file).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string type, key, value;
    if (std::getline(fields, type, '\t') && type == "i" && std::getline(fields, key, '\t') &&
        std::getline(fields, value, '\t'))
      values[key] = std::stoi(value);
  }
  return values;
}

TEST_F(RewardStore, EveryStateOnDiskDuringGrantsIsBeforeOrAfterAWholeGrant) {
  settings_.setString("padding", std::string(200000, 'x'));  // so that each write takes long enough to be seen
  std::atomic<bool> done = false;
  // A set keeps each distinct pair once, however many times the reader meets the same state.
  std::set<std::pair<int, int>> seen;  // (column slots earned, packets)
  std::thread reader([&] {
    while (!done) {
      auto values = storedIntegers(folder_ / "settings.txt");
      int earned = 0;
      // Both numbers come from one read of the file, so they describe the same moment. A key that
      // is absent counts as 0, which makes the time before the first write a valid pair of 0 and
      // 0.
      for (int slot : content::columnSlots(2)) earned += values["lang0pizzaPart" + std::to_string(slot)];
      seen.insert({earned, values["packetType3"]});
    }
  });
  for (int grant = 0; grant < 40; ++grant) {
    {
      // The batch ends with the inner braces, before the grant. Without it the four flags could
      // reach the disk one by one, and the reader could see one, two or three slots earned with no
      // fault in the grant.
      engine::Settings::Batch oneWrite(settings_);
      for (int slot : content::columnSlots(2)) content::earnSlot(settings_, 0, slot);
    }
    content::grantPacket(settings_, 0, 2);
  }
  // The reader is stopped after the last write, so that it can still meet the final state. The
  // join must come before the loop below, as the set is shared between the threads without a lock.
  settings_.waitForWrites();
  done = true;
  reader.join();
  for (auto [earned, packets] : seen)
    EXPECT_TRUE(earned == 0 || earned == 4) << earned << " slots with " << packets << " packets";
  EXPECT_EQ(content::packetCount(settings_, 3), 40);
}

}  // namespace
