// Timed sequences: first step at once, waits on the game's clock, nesting, and ending with their object.
#include "engine/scene/layout.h"
#include "engine/scene/runtime.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using enginetest::Layouts;
using enginetest::TestWorld;

struct Steps {
  std::vector<std::string> log;
  int alive = 0;  // locals of running sequences that have not been destroyed
};
Steps steps;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): the sequencers a layout makes write here

struct Guard {
  Guard() { ++steps.alive; }
  ~Guard() { --steps.alive; }
  Guard(const Guard&) = delete;
};

std::string at(double t) { return std::to_string(static_cast<int>(std::lround(t * 60))); }  // frame number

class Sequencer : public engine::Behaviour {
 public:
  engine::Sequence timed() {
    Guard guard;
    steps.log.push_back("first@" + at(now()));
    co_await engine::wait(0.5);
    steps.log.push_back("half@" + at(now()));
    co_await engine::nextFrame();
    steps.log.push_back("frame@" + at(now()));
    co_await inner();
    steps.log.push_back("after-inner@" + at(now()));
    co_await engine::until([this] { return ready; });
    steps.log.push_back("ready@" + at(now()));
  }
  engine::Sequence inner() {
    steps.log.push_back("inner@" + at(now()));
    co_await engine::wait(1.0 / 6);
    steps.log.push_back("inner-done@" + at(now()));
  }
  // A value handed back after waits, through two levels: the awaiting sequence gets it when it resumes.
  engine::SequenceOf<std::string> fetched(std::string what) {
    Guard guard;
    co_await engine::wait(0.25);
    co_return what + "@" + at(now());
  }
  engine::SequenceOf<int> lengthOfFetched() {
    std::string text = co_await fetched("word");
    co_return static_cast<int>(text.size());
  }
  engine::Sequence usesValues() {
    std::string text = co_await fetched("clip");
    steps.log.push_back(text);
    int length = co_await lengthOfFetched();
    steps.log.push_back("length " + std::to_string(length) + "@" + at(now()));
  }
  engine::Sequence forever() {
    Guard guard;
    for (;;) {
      ++ticks;
      co_await engine::nextFrame();
    }
  }
  engine::Sequence stopsEverything() {
    co_await engine::nextFrame();
    stopAllSequences();
    steps.log.push_back("stopped-itself");
    co_await engine::nextFrame();
    steps.log.push_back("never");
  }
  // Throws from an awaited sequence after a frame, as a step with a fault in it would.
  engine::SequenceOf<int> faulty() {
    Guard guard;
    co_await engine::nextFrame();
    throw std::runtime_error("a fault in a step");
  }
  engine::Sequence awaitsAFault() {
    Guard guard;
    int never = co_await faulty();
    steps.log.push_back("after the fault " + std::to_string(never));
  }
  void describe(engine::Members& m) override { m.sequence("forever", this, &Sequencer::forever); }
  double now() const { return engine::runtime().clock().time(); }
  bool ready = false;
  int ticks = 0;
};

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override { steps = {}; }
  // The type must be known before the world's scene is built.
  bool registered_ = (engine::componentTypes().add<Sequencer>("Sequencer"), true);
  TestWorld world_{Layouts{{"one", R"({"name":"root","children":[{"name":"s","components":[{"type":"Sequencer"}]}]})"},
                           {"two", R"({"name":"other"})"}}};
  Sequencer& sequencer() { return *world_.scene().child(0)->get<Sequencer>(); }
};

TEST_F(SequenceTest, FirstStepRunsBeforeStartReturnsAndWaitsFollowTheClock) {
  world_.frames(1);  // frame 0, time 0
  sequencer().start(sequencer().timed());
  EXPECT_EQ(steps.log, (std::vector<std::string>{"first@0"}));
  world_.frames(45);  // up to frame 45: waiting for `ready`
  EXPECT_EQ(steps.log, (std::vector<std::string>{"first@0", "half@30", "frame@31", "inner@31", "inner-done@41",
                                                 "after-inner@41"}));
  sequencer().ready = true;
  world_.frames(1);
  EXPECT_EQ(steps.log.back(), "ready@46");
  EXPECT_EQ(sequencer().runningSequences(), 0u);
  EXPECT_EQ(steps.alive, 0);
}

TEST_F(SequenceTest, AnAwaitedSequenceHandsBackItsValue) {
  world_.frames(1);
  sequencer().start(sequencer().usesValues());
  world_.frames(40);
  EXPECT_EQ(steps.log, (std::vector<std::string>{"clip@15", "length 7@30"}));
  EXPECT_EQ(sequencer().runningSequences(), 0u);
  EXPECT_EQ(steps.alive, 0);
}

TEST_F(SequenceTest, ASequenceWaitingForAValueEndsWithItsObject) {
  world_.frames(1);
  sequencer().start(sequencer().usesValues());
  EXPECT_EQ(steps.alive, 1);
  sequencer().object().destroy();
  world_.frames(30);
  EXPECT_TRUE(steps.log.empty());
  EXPECT_EQ(steps.alive, 0);
}

TEST_F(SequenceTest, NeverResumesAfterItsObjectIsDestroyedAndItsLocalsAreFreed) {
  world_.frames(1);
  sequencer().startByName("forever");
  world_.frames(3);
  int ticks = sequencer().ticks;
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(steps.alive, 1);
  Sequencer* s = &sequencer();
  s->object().destroy();
  int before = s->ticks;
  world_.runtime().runFrame();  // destroyed at the end of this frame; it does not resume in it
  EXPECT_EQ(before, ticks);
  EXPECT_EQ(steps.alive, 0);
  EXPECT_EQ(world_.scene().childCount(), 0u);
}

TEST_F(SequenceTest, DeactivatingTheObjectEndsItsSequences) {
  world_.frames(1);
  sequencer().startByName("forever");
  world_.scene().child(0)->setActive(false);
  world_.frames(2);
  EXPECT_EQ(sequencer().runningSequences(), 0u);
  EXPECT_EQ(steps.alive, 0);
}

TEST_F(SequenceTest, SceneChangeEndsEverySequenceOfTheOldScene) {
  world_.frames(1);
  sequencer().start(sequencer().timed());
  sequencer().startByName("forever");
  EXPECT_EQ(steps.alive, 2);
  world_.runtime().loadScene(1);
  world_.frames(1);
  EXPECT_EQ(steps.alive, 0);
  world_.frames(60);
  EXPECT_EQ(steps.log, (std::vector<std::string>{"first@0"}));
}

TEST_F(SequenceTest, ASequenceMayStopAllSequencesFromItsOwnStep) {
  world_.frames(1);
  sequencer().start(sequencer().stopsEverything());
  sequencer().startByName("forever");
  world_.frames(3);
  EXPECT_EQ(steps.log, (std::vector<std::string>{"stopped-itself"}));
  EXPECT_EQ(sequencer().runningSequences(), 0u);
  EXPECT_EQ(steps.alive, 0);
}

// The fault reaches whoever runs the frame; the sequence is over, and the behaviour's other sequences and
// later frames go on as before.
TEST_F(SequenceTest, ASequenceThatThrowsEndsAndTheFaultReachesTheFrame) {
  world_.frames(1);
  sequencer().start(sequencer().awaitsAFault());
  sequencer().start(sequencer().forever());
  EXPECT_THROW(world_.frames(1), std::runtime_error);
  int ticks = sequencer().ticks;
  world_.frames(3);
  EXPECT_EQ(sequencer().ticks, ticks + 3);
  EXPECT_EQ(sequencer().runningSequences(), 1u);
  EXPECT_TRUE(steps.log.empty());
  sequencer().stopAllSequences();
  EXPECT_EQ(sequencer().runningSequences(), 0u);
  EXPECT_EQ(steps.alive, 0);
}

TEST_F(SequenceTest, UnknownSequenceNameIsAnError) {
  EXPECT_THROW(sequencer().startByName("nothing"), std::out_of_range);
}

}  // namespace
