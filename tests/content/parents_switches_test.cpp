// The parents' corner's switches in the stored settings: on when absent, 0 and 1 as stored, and anything
// else read as on with one line in the log, whichever switch it is.
#include "content/parents_settings.h"
#include "content/stored_keys.h"
#include "engine/core/log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace content {
namespace {

// A stored key with the functions that read and write it, so that both switches go through the
// same cases.
struct Switch {
  std::string key;
  std::function<bool(const engine::Settings&)> on;
  std::function<void(engine::Settings&, bool)> set;
};

// What the settings hold before the read, as a number, a text or neither, with the reading
// expected and whether a log line is due.
struct Stored {
  std::optional<int> number;
  std::optional<std::string> text;
  bool on;
  bool told;
};

TEST(ParentsSwitches, ReadOnWhenAbsentOrOddAndTellOfAnOddValue) {
  for (const Switch& s : {Switch{keys::kWordAgain, wordAgainOn, setWordAgain},
                          Switch{keys::kShowRightAnswer, showRightAnswerOn, setShowRightAnswer}}) {
    // For example, 7 and "off" both read as on with one log line, while 0 reads as off silently.
    for (const Stored& c : {Stored{std::nullopt, std::nullopt, true, false}, Stored{0, std::nullopt, false, false},
                            Stored{1, std::nullopt, true, false}, Stored{7, std::nullopt, true, true},
                            Stored{std::nullopt, "off", true, true}}) {
      engine::Settings settings(testsupport::freshFolder("switches") / "settings.txt");
      if (c.number) settings.setInt(s.key, *c.number);
      if (c.text) settings.setString(s.key, *c.text);
      // The log is shared, so it is cleared after the value is stored; the count then covers the
      // read alone.
      engine::log().clear();
      EXPECT_EQ(s.on(settings), c.on) << s.key;
      EXPECT_EQ(engine::log().lines().size(), c.told ? 1u : 0u) << s.key;
    }
    engine::Settings settings(testsupport::freshFolder("switches") / "settings.txt");
    s.set(settings, false);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(settings.getInt(s.key, -1), 0);
    EXPECT_FALSE(s.on(settings));
    s.set(settings, true);
    EXPECT_EQ(settings.getInt(s.key, -1), 1);
  }
  engine::log().clear();
}

}  // namespace
}  // namespace content
