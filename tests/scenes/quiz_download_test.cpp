// A concept whose picture only the media server has: the round waits for it while frames go on, and the
// downloaded picture, named after its file, counts as the right answer.
#include "support/server_process.h"
#include "quiz_run.h"

#include "engine/animator.h"

namespace quiztest {
namespace {

TEST(QuizDownload, TheRoundWaitsForAServerPictureWhileFramesGoOn) {
  fs::path media = testsupport::freshFolder("media");
  fs::copy_file(fs::path(BUBBLEQUIZ_GENERATED_DIR) / "resources/Sprites/categoryImages/cat.png", media / "fox_server.png");
  tools_test::ServerProcess server({"--media-dir", media.string(), "--delay-media", "1"});
  ASSERT_TRUE(server.listening());
  Category c = category(1, 1);
  c.subCategories[0].imageFileName = "fox_server.png";
  QuizRun run({.catalogue = catalogueOf(c), .mediaServerPort = server.port()});

  run.frames(1);
  auto bubbles = run.bubbles();  // not yet set going as an answer bubble
  ASSERT_EQ(bubbles.size(), 1u);
  shared::Bubble& bubble = *bubbles.front()->get<shared::Bubble>();
  long long framesBefore = run.runtime().clock().frameCount();
  run.runFor(0.5);
  EXPECT_GT(run.runtime().clock().frameCount(), framesBefore + 20) << "the screen goes on";
  EXPECT_EQ(run.round().spawnStep(), 0) << "the spawn step waits for its picture";
  EXPECT_EQ(QuizRun::pictureOf(bubble), "");
  EXPECT_EQ(bubble.object().get<engine::Animator>()->currentClip(), "") << "the bubble sets off once it shows its picture";

  ASSERT_TRUE(run.untilAsking(10));
  EXPECT_EQ(QuizRun::pictureOf(bubble), "fox_server");
  EXPECT_EQ(bubble.kind(), shared::Bubble::kAnswer);
  EXPECT_EQ(bubble.object().get<engine::Animator>()->currentClip(), "start0_boy");
  run.tapBubble(bubble);
  run.runFor(3.6);
  EXPECT_EQ(run.round().rightAnswers(), 1);
  EXPECT_TRUE(fs::exists(run.data() / "media" / "fox_server.png"));
}

}  // namespace
}  // namespace quiztest
