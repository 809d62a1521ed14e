// The diagnostics log keeps a bounded tail and says how much it dropped.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Log, KeepsTheLatestLinesAndCountsTheDroppedOnes) {
  engine::Log log;
  log.setQuiet(true);
  const std::size_t written = engine::Log::kKeptLines + 250;
  for (std::size_t i = 0; i < written; ++i) log.warn("line " + std::to_string(i));
  auto lines = log.lines();
  // One extra entry: the notice that stands in front of the kept lines.
  ASSERT_EQ(lines.size(), engine::Log::kKeptLines + 1);
  EXPECT_EQ(lines.front(), "(250 earlier lines dropped)");
  EXPECT_EQ(lines[1], "line 250");
  EXPECT_EQ(lines.back(), "line " + std::to_string(written - 1));

  // Clearing also forgets the dropped count, or a notice would still stand before "fresh".
  log.clear();
  log.warn("fresh");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"fresh"});
}

TEST(Log, EveryLineOnStandardErrorCarriesTheGivenName) {
  engine::Log log;
  log.setName("bubblequiz");
  testing::internal::CaptureStderr();
  log.warn("a broken answer");
  // An empty name takes the ": " away with it.
  log.setName("");
  log.warn("unnamed");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "bubblequiz: a broken answer\nunnamed\n");
}

}  // namespace
