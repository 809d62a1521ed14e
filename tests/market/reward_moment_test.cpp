// The reward moment in front of the child: the result dialog shows the quiz's column of the wheel with the
// slices earned in it, the slice a perfect round earns lights up there with its sound, and a full
// column's spin sets off from it over the dialog and its packet flies to the dialog's market button, which
// a tap reaches through the flying packet.
#include "scenes/quiz_run.h"

#include "content/rewards.h"
#include "content/stored_keys.h"
#include "engine/media/image.h"
#include "engine/platform/headless.h"
#include "market/column_progress.h"
#include "market/market_door.h"
#include "market/packet_spin.h"

#include <cmath>

namespace {

using quiztest::QuizRun;

quiztest::Start roundOf(int level, int quiz, int concepts, std::string autoplay, const std::vector<int>& earned) {
  return {.level = level,
          .category = quiz,
          .autoplay = std::move(autoplay),
          .catalogue = quiztest::catalogueOf(quiztest::category(concepts, concepts)),
          .prepareData = [earned](const std::filesystem::path& data) {
            engine::Settings settings(data / "settings.txt");
            for (int slot : earned) settings.setInt(content::keys::wheelSlot(0, slot), 1);
          }};
}

market::ColumnProgress& columnOf(QuizRun& run) { return *run.resultDialog()->getInChildren<market::ColumnProgress>(); }

engine::Color sliceColour(market::ColumnProgress& column, int slot) {
  return column.slices[static_cast<std::size_t>(slot)]->get<engine::Image>()->color;
}

// How many pixels inside the object's rectangle show the colour as the tinted slices show it, neither
// darkened by a backdrop nor covered.
int pixelsOfColour(QuizRun& run, const engine::Object& o, engine::Color colour) {
  auto& screen = dynamic_cast<engine::HeadlessPresenter&>(*run.runtime().presenter());
  screen.draw(run.scene());
  screen.pixel(0, 0);  // the frame is painted, and the canvas placed on the surface, when a pixel is read
  engine::Transform2D toPixels = screen.viewport().canvasToPixels() * o.localToCanvas();
  engine::Vec2 a = toPixels.apply(o.rectMin()), b = toPixels.apply(o.rectMax());
  int found = 0;
  for (int y = std::max(0, static_cast<int>(std::min(a.y, b.y)));
       y < std::min(960, static_cast<int>(std::max(a.y, b.y))); ++y)
    for (int x = std::max(0, static_cast<int>(std::min(a.x, b.x)));
         x < std::min(600, static_cast<int>(std::max(a.x, b.x))); ++x) {
      engine::HeadlessPresenter::Pixel p = screen.pixel(x, y);
      auto near = [](int shown, float wanted) { return std::abs(static_cast<float>(shown) - wanted * 255) < 30; };
      if (near(p.r, colour.r) && near(p.g, colour.g) && near(p.b, colour.b)) ++found;
    }
  return found;
}

market::PacketSpin* spinOver(QuizRun& run) {
  for (engine::Object* child : run.childrenOf("Canvas"))
    if (auto* spin = child->get<market::PacketSpin>(); spin && !child->destroyPending()) return spin;
  return nullptr;
}

TEST(RewardMoment, TheResultDialogShowsTheColumnsEarnedSlicesAndLightsTheOneThisRoundEarned) {
  struct Case {
    int level, quiz;
    int concepts;
    std::string answers;
    std::vector<int> earnedBefore;
    int column, lit;
    std::vector<int> coloured;
  };
  for (const Case& c : {Case{4, 0, 2, "RW", {0, 3}, 0, -1, {0, 3}},  // two of four, nothing new
                        Case{2, 1, 1, "R", {10}, 1, 4, {4, 10}},     // the round's slot lights
                        Case{3, 2, 1, "R", {}, 2, 8, {8}}}) {        // the first of its column
    QuizRun run(roundOf(c.level, c.quiz, c.concepts, c.answers, c.earnedBefore));
    ASSERT_TRUE(run.runUntil([&] { return run.resultDialog() != nullptr; }, 20)) << c.answers;
    run.frames(2);
    market::ColumnProgress& column = columnOf(run);
    EXPECT_EQ(column.column(), c.column);
    EXPECT_EQ(column.litSlot(), c.lit);
    for (int slot = 0; slot < content::kWheelSlots; ++slot) {
      bool shown = slot % 3 == c.column;
      EXPECT_EQ(column.slices[static_cast<std::size_t>(slot)]->activeSelf(), shown) << slot;
      if (!shown) continue;
      bool coloured = std::find(c.coloured.begin(), c.coloured.end(), slot) != c.coloured.end();
      EXPECT_EQ(sliceColour(column, slot), coloured ? content::columnColours()[c.column] : content::unearnedColour())
          << "slot " << slot;
    }
    EXPECT_EQ(run.traced({"\"sound\"", "Sounds/slot"}), c.lit >= 0 ? 1 : 0);
    if (c.lit < 0) {
      run.screenshot("reward-column-without-a-new-slot");
      continue;
    }
    // Drawn in the dialog, in front of its backdrop: the lit slice shows its colour as it is.
    run.runFor(market::ColumnProgress::kPulseSeconds);
    EXPECT_GT(pixelsOfColour(run, column.object(), content::columnColours()[c.column]), 300) << c.lit;
    EXPECT_EQ(pixelsOfColour(run, run.named("Canvas/PizzaWheel"), content::columnColours()[c.column]), 0)
        << "the screen's own wheel is behind the backdrop";
    run.screenshot("reward-lit-slot" + std::to_string(c.lit));
  }
}

TEST(RewardMoment, AFullColumnSpinsOverTheDialogAndItsPacketFliesToTheMarketButton) {
  QuizRun run(roundOf(4, 0, 1, "R", {0, 3, 6}));
  ASSERT_TRUE(run.runUntil([&] { return spinOver(run) != nullptr; }, 20));
  market::PacketSpin& spin = *spinOver(run);
  engine::ObjectRef spinning(&spin.object());
  market::ColumnProgress& column = columnOf(run);
  engine::Vec2 pizza = column.object().canvasPosition();
  EXPECT_NEAR(spin.object().canvasPosition().x, pizza.x, 0.5f) << "it sets off from the dialog's pizza";
  EXPECT_NEAR(spin.object().canvasPosition().y, pizza.y, 0.5f);
  EXPECT_NEAR(spin.object().size().x, column.object().size().x, 0.5f);
  EXPECT_GT(spin.object().siblingIndex(), run.named("Canvas/Dialogs").siblingIndex()) << "drawn over the dialogs";
  run.screenshot("reward-spin-sets-off");
  // Half way down its V, away from the dialog's pizza, over the dialog's plate: its slices show as they are.
  run.runFor(0.4);
  EXPECT_GT(pixelsOfColour(run, *spinning.get(), content::columnColours()[0]), 300);
  run.screenshot("reward-spin");
  ASSERT_TRUE(run.runUntil([&] { return run.runtime().settings().getInt("packetType1", 0) == 1; }, 3));
  ASSERT_TRUE(spinning) << "the packet is granted at the spin's end, and then flies";
  engine::Object& marketButton = run.named("Canvas/Dialogs/ResultDialog/MarketButton");
  run.runFor(0.3);
  run.screenshot("reward-packet-flies");
  engine::Vec2 last = spinning->canvasPosition();
  ASSERT_TRUE(run.runUntil(
      [&] {
        if (spinning && !spinning->destroyPending()) last = spinning->canvasPosition();
        return !spinning;
      },
      2));
  EXPECT_NEAR(last.x, marketButton.canvasPosition().x, 30);
  EXPECT_NEAR(last.y, marketButton.canvasPosition().y, 30);
  for (int slot : content::columnSlots(0)) EXPECT_EQ(sliceColour(column, slot), content::unearnedColour()) << slot;
  run.screenshot("reward-after-the-packet");
}

// The packet lands on the button the child is likely to tap next: the tap is the button's, not the packet's.
TEST(RewardMoment, ATapOnTheMarketButtonUnderTheFlyingPacketOpensTheMarket) {
  QuizRun run(roundOf(4, 0, 1, "R", {0, 3, 6}));
  ASSERT_TRUE(run.runUntil([&] { return spinOver(run) != nullptr; }, 20));
  engine::ObjectRef packet(&spinOver(run)->object());
  ASSERT_TRUE(run.runUntil([&] { return run.runtime().settings().getInt("packetType1", 0) == 1; }, 3));
  engine::Object& marketButton = run.named("Canvas/Dialogs/ResultDialog/MarketButton");
  engine::Vec2 button = QuizRun::middleOf(marketButton);
  ASSERT_TRUE(run.runUntil([&] { return packet && packet->containsCanvasPoint(button); }, 1))
      << "the packet flies over the button";
  run.tapAt(button);
  ASSERT_TRUE(packet) << "still flying when the finger lifts";
  run.frames(1);
  EXPECT_TRUE(run.scene().getInChildren<market::MarketDoor>()->marketOpen());
}

}  // namespace
