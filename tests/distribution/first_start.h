// A first start played to the end of one round, as a script for the game binary (with --autoplay R): the
// splash screen, the second language, the first level, its first quiz and the result.
#pragma once

namespace distributiontest {

inline const char* const kFirstStartRound = R"(until - scene 1
wait 1.5
tap #canvas/9/0/2
until - scene 2
tap #canvas/Level1
frames 2
expect - scene 3
wait 9
tap #quizButton1
until - scene 4
until @ResultDialog active true
quit
)";

}  // namespace distributiontest
