// The wardrobe in the stored settings: owned lists read leniently, the worn item always an owned one, a
// price covered type by type, and a purchase that charges only for an item that becomes owned, in one
// write.
#include "market/wardrobe.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>

namespace market {
namespace {

namespace fs = std::filesystem;

// The tests write raw keys through settings_ and then call the wardrobe's functions on the same
// object, so stored text and its reading are checked against each other.
class Wardrobe : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log().setQuiet(true);
    engine::log().clear();
  }
  fs::path folder_ = testsupport::freshFolder("wardrobe");
  engine::Settings settings_{folder_ / "settings.txt"};
};

using Price = std::vector<MenuModel::Packet>;

// The last argument, 6, is the number of items. "3,2" gains the missing 1 in front, "1,9,4" loses
// 9 as out of range, "1,4,4" keeps one 4, and in "1, 2" the entry with the blank is dropped. The
// order of the entries that remain is kept.
TEST_F(Wardrobe, OwnedListsReadLenientlyWithItemOneAlwaysOwned) {
  struct Case {
    const char* stored;  // null: nothing stored
    std::vector<int> owned;
  };
  const std::vector<Case> cases = {
      {nullptr, {1}},     {"1", {1}},        {"1,3,2", {1, 3, 2}}, {"1,,3", {1, 3}}, {"1,x,3", {1, 3}},
      {"3,2", {1, 3, 2}}, {"1,9,4", {1, 4}}, {"1,4,4", {1, 4}},    {"", {1}},        {"1, 2", {1}},
  };
  for (const Case& c : cases) {
    // A null case has to delete the key, since the case before it left its own list there.
    if (c.stored)
      settings_.setString("sepetTab_2_Images0", c.stored);
    else
      settings_.deleteKey("sepetTab_2_Images0");
    EXPECT_EQ(ownedItems(settings_, 2, 0, 6), c.owned) << (c.stored ? c.stored : "nothing");
  }
  // Only avatar 0's list was written above, so avatar 1 has just the item that is owned from the
  // start.
  EXPECT_EQ(ownedItems(settings_, 2, 1, 6), (std::vector<int>{1})) << "each avatar has its own";
}

TEST_F(Wardrobe, AHugeOwnedListIsQuotedOnlyInPartInItsWarning) {
  // One digit followed by 100,000 times two characters makes the 200,001 characters that the
  // warning must name. Every 9 is out of range, yet one warning is expected for the whole list.
  std::string huge = "1";
  for (int item = 0; item < 100'000; ++item) huge += ",9";
  settings_.setString("sepetTab_2_Images0", huge);
  EXPECT_EQ(ownedItems(settings_, 2, 0, 6), (std::vector<int>{1}));
  const std::vector<std::string> lines = engine::log().lines();
  // An assertion that ends the test, because the checks below read lines[0].
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(lines[0].size(), 200u) << "the warning quotes the whole list";
  EXPECT_NE(lines[0].find("(200001 characters)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\"1,9,9,9"), std::string::npos) << "it still shows how the list begins: " << lines[0];
}

TEST_F(Wardrobe, TheWornItemIsOneThatIsOwned) {
  // Items 1, 4 and 2 are owned. A worn 5 is within the six items but not owned, and 0 is no item
  // at all; both fall back to item 1.
  settings_.setString("sepetTab_3_Images1", "1,4,2");
  struct Case {
    int worn;
    int shown;
  };
  for (const Case& c : {Case{2, 2}, Case{4, 4}, Case{5, 1}, Case{0, 1}}) {
    settings_.setInt("sepetTab_3Secilen1", c.worn);
    EXPECT_EQ(wornItem(settings_, 3, 1, 6), c.shown) << c.worn;
  }
  settings_.deleteKey("sepetTab_3Secilen1");
  EXPECT_EQ(wornItem(settings_, 3, 1, 6), 1);
}

// Each price line is a packet type and an amount. With two packets of type 1, lines of 1 and 1 are
// covered, but 2 and 1 need three and are not. Type 2 has no stored count, so even one packet of
// it is too many.
TEST_F(Wardrobe, APriceIsCoveredTypeByType) {
  settings_.setInt("packetType1", 2);
  settings_.setInt("packetType3", 1);
  struct Case {
    Price price;
    bool covered;
  };
  const std::vector<Case> cases = {
      {{{1, 2}}, true},  {{{1, 2}, {3, 1}}, true}, {{{1, 3}}, false},         {{{3, 2}}, false},
      {{{2, 1}}, false}, {{{1, 1}, {1, 1}}, true}, {{{1, 2}, {1, 1}}, false},  // two lines of one type add up
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(affordable(settings_, cases[i].price), cases[i].covered) << "case " << i;
}

TEST_F(Wardrobe, BuyingAddsTheItemAndTakesThePriceOnlyOnce) {
  settings_.setInt("packetType1", 2);
  settings_.setInt("packetType3", 1);
  // The price equals what is held, two of type 1 and one of type 3, so both counts must end at
  // exactly 0.
  Price price{{1, 2}, {3, 1}};
  EXPECT_TRUE(buy(settings_, 1, 0, 3, 6, price));
  EXPECT_EQ(settings_.getString("sepetTab_1_Images0", ""), "1,3");
  EXPECT_EQ(settings_.getInt("packetType1", -1), 0);
  EXPECT_EQ(settings_.getInt("packetType3", -1), 0);
  // Five packets would easily cover the price of 1, so the refusal can come only from item 3 being
  // owned. The count must not move.
  settings_.setInt("packetType1", 5);
  EXPECT_FALSE(buy(settings_, 1, 0, 3, 6, {{1, 1}})) << "an item owned already is not sold again";
  EXPECT_EQ(settings_.getInt("packetType1", -1), 5);
  // Each line of 3 would fit in the five packets, but their sum of 6 does not. Nothing may be
  // taken for the line that fits.
  EXPECT_FALSE(buy(settings_, 1, 0, 2, 6, {{1, 3}, {1, 3}})) << "nor one the packets do not cover";
  EXPECT_EQ(settings_.getInt("packetType1", -1), 5);
  // A new item goes to the end of the list, so the stored text keeps the order of purchase and not
  // the order of the numbers.
  EXPECT_TRUE(buy(settings_, 1, 0, 2, 6, {{1, 1}}));
  EXPECT_EQ(settings_.getString("sepetTab_1_Images0", ""), "1,3,2");
}

// The settings on disk as they are now.
std::map<std::string, std::string> stored(const fs::path& file) {
  // Values stay text here because the test compares a list with a count. A line whose value is
  // empty is not entered, and looking its key up later gives the same empty string.
  std::map<std::string, std::string> values;
  std::istringstream lines(engine::Files::readAllBytes(file).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string type, key, value;
    if (std::getline(fields, type, '\t') && std::getline(fields, key, '\t') && std::getline(fields, value, '\t'))
      values[key] = value;
  }
  return values;
}

TEST_F(Wardrobe, EveryStateOnDiskDuringPurchasesHasEachItemWithItsPayment) {
  settings_.setString("padding", std::string(200000, 'x'));  // so that each write takes long enough to be seen
  // Twelve packets pay for the five purchases at 2 each and leave 2, so none of them is refused
  // for want of packets.
  settings_.setInt("packetType2", 12);
  std::atomic<bool> done = false;
  std::set<std::pair<std::string, std::string>> seen;
  std::thread reader([&] {
    while (!done) {
      // The owned list and the count are taken from one read. Two reads could fall on either side
      // of a purchase and show a mismatch that was never on disk.
      auto values = stored(folder_ / "settings.txt");
      seen.insert({values["sepetTab_4_Images1"], values["packetType2"]});
    }
  });
  for (int item = 2; item <= 6; ++item) ASSERT_TRUE(buy(settings_, 4, 1, item, 6, {{2, 2}}));
  settings_.waitForWrites();
  done = true;
  reader.join();
  for (const auto& [owned, packets] : seen) {
    if (packets.empty()) continue;  // the file before the first write
    // Item 1 is owned without payment, so the commas count the purchases: "1,2,3" means two bought
    // and 12 - 4 = 8 packets left. An empty list means that none is bought yet.
    int bought = owned.empty() ? 0 : static_cast<int>(std::count(owned.begin(), owned.end(), ','));
    EXPECT_EQ(std::stoi(packets), 12 - 2 * bought) << "owned \"" << owned << "\" with " << packets << " packets";
  }
}

}  // namespace
}  // namespace market
