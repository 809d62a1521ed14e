// A first start played to the end of one round, as a script for the game binary (with --autoplay R): the
// splash screen, the second language, the level screen for two and a half seconds (its update check has
// ended by then under a time limit of two seconds), the level's first quiz and its result.
#pragma once

#include "support/run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace distributiontest {

inline std::string firstStartRound(int level) {
  return "until - scene 1\n"
         "wait 1.5\n"
         "tap #canvas/9/Body/Tap\n"
         "until - scene 2\n"
         "wait 2.5\n"
         "tap #canvas/Level" +
         std::to_string(level) +
         "\n"
         "frames 2\n"
         "expect - scene 3\n"
         "wait 9\n"
         "tap #quizButton1\n"
         "until - scene 4\n"
         "until @ResultDialog active true\n"
         "quit\n";
}

// Plays that first start on the fourth level, whose first quiz shows pictures and speaks words that only
// the media server has, against servers at `base` (all three on one site), with the data folder and the
// run's files in `dir`. What the game wrote, its trace included.
inline testsupport::CommandRun playFirstStart(const std::filesystem::path& dir, const std::string& base) {
  std::ofstream(dir / "deployment.json") << R"({"contentServerUrl":")" + base + R"(","mediaServerUrl":")" + base +
                                                R"(/mobileimages/","marketServerUrl":")" + base +
                                                R"(","requestTimeoutSeconds":2})";
  std::ofstream(dir / "round.script") << firstStartRound(4);
  return testsupport::runProgram("bubblequiz", "--headless --trace --network on --autoplay R --seed 5 --config " +
                                                   (dir / "deployment.json").string() + " --data-dir " +
                                                   (dir / "data").string() + " --script " +
                                                   (dir / "round.script").string());
}

// Every kind of request of that first start was made, and none failed.
inline void expectEveryRequestAnswered(const testsupport::CommandRun& round, const std::string& base) {
  const std::string requestToBase = R"({"event":"request","url":")" + base;
  for (std::string path : {"/VESKO001_Zubrik_JSON/GetVersion", "/VESKO001_Zubrik_JSON/ListLanguages",
                           "/VESKO001_MarketServer_JSON/GetVersion?package=org.bubblequiz.game&minsdk=",
                           "/mobileimages/owl.png", "/mobileimages/en_owl.ogg"})
    EXPECT_NE(round.output.find(requestToBase + path), std::string::npos) << path << "\n" << round.output;
  EXPECT_EQ(round.output.find(R"("outcome":"error")"), std::string::npos) << round.output;
  EXPECT_EQ(round.output.find("holds no version"), std::string::npos) << round.output;
}

}  // namespace distributiontest
