// A first start played to the end of one round, as a script for the game binary (with --autoplay R): the
// splash screen, the second language, the level screen for two and a half seconds (its update check has
// ended by then under a time limit of two seconds), the level's first quiz and its result.
#pragma once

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

}  // namespace distributiontest
