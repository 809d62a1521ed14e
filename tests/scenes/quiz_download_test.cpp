// Concepts whose pictures only the media server has. Online, the question waits for its picture while
// frames go on, and the downloaded picture, named after its file, counts as the right answer. Offline,
// with the picture never fetched, the concept is left out of the round, which can still be perfect.
#include "quiz_run.h"
#include "support/server_process.h"

#include "engine/core/log.h"
#include "engine/interface/animator.h"
#include "engine/io/files.h"

namespace quiztest {
namespace {

TEST(QuizDownload, TheQuestionWaitsForAServerPictureWhileFramesGoOn) {
  fs::path media = testsupport::freshFolder("media");
  // A valid picture is copied under a name the concept will ask for, so the server has something
  // that decodes and a name that can be told apart in the checks.
  fs::copy_file(fs::path(BUBBLEQUIZ_GENERATED_DIR) / "resources/Sprites/categoryImages/cat.png",
                media / "fox_server.png");
  // The delay must outlast the half second run below, or the bubbles would already be there when
  // the test looks for none.
  tools_test::ServerProcess server({"--media-dir", media.string(), "--delay-media", "1"});
  ASSERT_TRUE(server.listening());
  Category c = category(1, 1);
  c.subCategories[0].imageFileName = "fox_server.png";
  QuizRun run({.catalogue = catalogueOf(c), .mediaServerPort = server.port()});

  run.frames(1);
  long long framesBefore = run.runtime().clock().frameCount();
  run.runFor(0.5);
  // Half a second at 60 frames a second is about 30 frames, so more than 20 leaves some slack
  // while still failing if the wait blocked the loop.
  EXPECT_GT(run.runtime().clock().frameCount(), framesBefore + 20) << "the screen goes on";
  EXPECT_TRUE(run.bubbles().empty()) << "the question's bubbles wait for its picture";
  // The concept stays in the round while its picture is on the way; dropping it here would bring
  // the count to 0.
  EXPECT_EQ(run.round().conceptCount(), 1);

  ASSERT_TRUE(run.untilAsking(10));
  auto answers = run.answerBubbles();
  ASSERT_EQ(answers.size(), 1u);
  shared::Bubble& bubble = *answers.front();
  EXPECT_EQ(QuizRun::pictureOf(bubble), "fox_server");
  EXPECT_EQ(bubble.object().get<engine::Animator>()->currentClip(), "start0_boy");
  run.tapBubble(bubble);
  // Long enough for the pop, the judging of the freed token and the roughly three seconds of
  // feedback.
  run.runFor(3.6);
  EXPECT_EQ(run.round().rightAnswers(), 1);
  // The file may still be being written when the answer is judged, so the check for it has to wait
  // for that write first.
  engine::Files::waitForWrites(run.data() / "media" / "fox_server.png");
  EXPECT_TRUE(fs::exists(run.data() / "media" / "fox_server.png"));
}

// The concept count includes the missing one, so the round is expected to end one lower: 9 becomes
// 8/8 for the kangaroo.
struct MissingCase {
  const char* name;
  int level;
  int category;
  const char* picture;  // only the media server has it
  const char* word;     // its Turkish word
  int concepts;         // in the shipped catalogue
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MissingCase; without it a failure prints raw bytes.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingOffline : public ::testing::TestWithParam<MissingCase> {};

TEST_P(MissingOffline, TheConceptIsLeftOutAndAPerfectRoundStillEarnsItsSlot) {
  const MissingCase& c = GetParam();
  // The log outlives a single test, so lines left by an earlier case would spoil the count at the
  // end.
  engine::log().clear();
  QuizRun run({.level = c.level, .category = c.category, .autoplay = "R"});
  run.frames(1);
  EXPECT_EQ(run.text("scoreText"), "0/" + std::to_string(c.concepts)) << "it is left out when its question comes";

  bool shown = false;
  bool asked = false;
  bool ended = run.runUntil(
      [&] {
        // The condition doubles as a probe: it runs repeatedly during the round and both flags
        // latch, so one brief appearance is enough to fail the test.
        for (shared::Bubble* b : run.answerBubbles()) shown = shown || QuizRun::pictureOf(*b) == c.picture;
        asked = asked || run.round().conceptWord->get<engine::Label>()->text == c.word;
        return run.resultDialog() != nullptr;
      },
      120);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(shown) << "not offered beside another concept either";
  EXPECT_FALSE(asked);
  EXPECT_EQ(run.round().conceptCount(), c.concepts - 1);
  std::string all = std::to_string(c.concepts - 1);
  EXPECT_EQ(run.text("scoreText"), all + "/" + all);
  EXPECT_EQ(run.round().rightAnswers(), c.concepts - 1);
  EXPECT_EQ(run.played("Sounds/true"), c.concepts - 1);
  EXPECT_EQ(run.played("Sounds/false"), 0);
  // Three slots per level: level 4 gives 9 for category 0 and 10 for category 1.
  int slot = (c.level - 1) * 3 + c.category;
  EXPECT_EQ(run.runtime().settings().getInt("lang0pizzaPart" + std::to_string(slot), 0), 1);
  int told = 0;
  for (const std::string& line : engine::log().lines())
    told += line.find(std::string(c.picture) + ".png") != std::string::npos;
  EXPECT_EQ(told, 1) << "one line in the log";
}

INSTANTIATE_TEST_SUITE_P(Shipped, MissingOffline,
                         ::testing::Values(MissingCase{"kangaroo", 4, 0, "kangaroo", "Kanguru", 9},
                                           // named in the guitar's crossWith, so the guitar's slate goes without it
                                           MissingCase{"accordion", 4, 1, "accordion", "Akordeon", 8}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(QuizDownload, ARoundWhosePicturesAreAllMissingEndsAtOnceAndEarnsNothing) {
  Category c = category(2, 2);
  // The prefix yields names that no picture has, and no media server is given, so each concept of
  // the category is dropped.
  for (Concept& shown : c.subCategories) shown.imageFileName = "never_" + shown.imageFileName;
  QuizRun run({.autoplay = "R", .catalogue = catalogueOf(c)});
  ASSERT_TRUE(run.runUntil([&] { return run.resultDialog() != nullptr; }, 5));
  EXPECT_EQ(run.round().conceptCount(), 0);
  EXPECT_EQ(run.text("scoreText"), "0/0");
  EXPECT_TRUE(run.round().rewardButtonsLocked());
  // With 0 right out of 0 the two counts are equal, so a perfect round can't be recognised by that
  // comparison alone.
  EXPECT_EQ(run.runtime().settings().getInt("lang0pizzaPart0", 0), 0);
}

}  // namespace
}  // namespace quiztest
