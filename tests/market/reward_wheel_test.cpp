// The reward wheel on the real category and game screens: earned slots in their columns' colours, the
// packet spin of a full column with its course and its grant, the slots per language beside the shared
// packets, and the enlarging tap.
#include "scenes/menus_run.h"
#include "scenes/quiz_run.h"

#include "content/events.h"
#include "content/rewards.h"
#include "content/stored_keys.h"
#include "engine/interface/animator.h"
#include "engine/media/image.h"
#include "market/packet_spin.h"
#include "market/reward_wheel.h"

namespace {

using menustest::MenuRun;

// Stores the slots as earned in this language before the screen opens.
void earn(MenuRun& run, int language, std::initializer_list<int> slots) {
  // Earned means the integer 1: a stored 2 or the text "1" leaves a slot grey and its column not
  // full.
  for (int slot : slots) run.runtime().settings().setInt(content::keys::wheelSlot(language, slot), 1);
}

// The category screen of level 1 of a language with four levels, after `prepare` stored what it wants.
void openCategories(MenuRun& run, const std::function<void(MenuRun&)>& prepare = {}) {
  // The order matters: the settings are reached through the started run, and the slots must be
  // stored before the screen's first frame, in which the wheel looks for a full column. No frame
  // is run after the level is set, so callers do that themselves.
  run.start();
  if (prepare) prepare(run);
  run.open(3, {menustest::language("en", 4)});
  run.session().moveTo(1, run.session().place().quiz);
}

market::RewardWheel& wheel(MenuRun& run) { return *run.get("#canvas/PizzaWheel").get<market::RewardWheel>(); }

// The spin the wheel sent off, if one is under way.
market::PacketSpin* spin(MenuRun& run) {
  // Spins already marked for destruction are skipped, so one that has just ended counts as gone.
  // The returned pointer is good only while the spin lives; tests that run frames keep an
  // ObjectRef instead.
  engine::Object& canvas = run.get("#canvas");
  for (std::size_t i = 0; i < canvas.childCount(); ++i)
    if (auto* s = canvas.child(i)->get<market::PacketSpin>();
        s && s->packetType() > 0 && !canvas.child(i)->destroyPending())
      return s;
  return nullptr;
}

engine::Color sliceColour(market::RewardWheel& w, int slot) {
  return w.slices[static_cast<std::size_t>(slot)]->get<engine::Image>()->color;
}

TEST(RewardWheel, EarnedSlotsShowTheirColumnsColourAndTheOthersGreyPerLanguage) {
  MenuRun run("wheel-colours");
  openCategories(run, [](MenuRun& r) {
    earn(r, 0, {0, 4, 11});
    earn(r, 1, {2});
  });
  run.frames(1);
  // The three earned slots lie in three different columns (0 % 3 = 0, 4 % 3 = 1, 11 % 3 = 2), so
  // each colour is checked once and no column is full.
  for (int slot = 0; slot < content::kWheelSlots; ++slot) {
    bool earned = slot == 0 || slot == 4 || slot == 11;
    EXPECT_EQ(sliceColour(wheel(run), slot), earned ? content::columnColours()[slot % 3] : content::unearnedColour())
        << "slot " << slot;
  }
  // Another chosen language shows its own slots; packets stay shared.
  run.session().chooseLanguage(1);
  run.runtime().settings().setInt("packetType1", 2);
  // Language 1 has only slot 2 earned, so after the refresh slot 2 takes its column's colour and
  // slot 0, earned in language 0, turns grey.
  wheel(run).refresh();
  run.frames(2);
  EXPECT_EQ(sliceColour(wheel(run), 2), content::columnColours()[2]);
  EXPECT_EQ(sliceColour(wheel(run), 0), content::unearnedColour());
  EXPECT_EQ(run.setting("packetType1"), 2);
}

// Runs one frame; the fixed ticks it ran.
int frameTicks(MenuRun& run) {
  // A frame may run no fixed tick at all, so the spin's course is measured in ticks and callers
  // must cope with a result of 0.
  long long before = run.runtime().clock().fixedTicksDone();
  run.frames(1);
  return static_cast<int>(run.runtime().clock().fixedTicksDone() - before);
}

TEST(RewardWheel, AFullColumnSpinsFiveTurnsIn82TicksAlongAVAndBecomesItsPacket) {
  MenuRun run("wheel-spin");
  openCategories(run, [](MenuRun& r) { earn(r, 0, {1, 4, 7, 10, 0}); });
  run.frames(1);  // the screen starts: the wheel finds the full column at once
  market::PacketSpin* spinning = spin(run);
  ASSERT_NE(spinning, nullptr);
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/cark"}), 1);
  // The spin's object is destroyed at the end of its course. The reference then turns empty, where
  // the plain pointer would dangle.
  engine::ObjectRef copy(&spinning->object());
  engine::Vec2 start = spinning->object().rect()->anchorMin;
  float lowest = start.y;
  int ticks = 0;
  bool packetSeen = false;
  // The limit of 200 only stops the loop if the spin never ends. Otherwise it breaks off at the
  // frame in which the object goes, leaving in ticks the length of the whole course.
  while (ticks < 200) {
    ticks += frameTicks(run);
    if (!copy || copy->destroyPending()) break;
    auto& course = *copy->get<market::PacketSpin>();
    if (ticks == 1) {
      for (std::size_t k = 0; k < course.slices.size(); ++k)
        EXPECT_EQ(course.slices[k]->activeSelf(), k % 3 == 1) << "only the column's slices go";
    }
    lowest = std::min(lowest, copy->rect()->anchorMin.y);
    if (course.packet->activeSelf()) {
      packetSeen = true;
      // Columns count from 0 and packet types from 1, so column 1 becomes type 2.
      EXPECT_EQ(course.packet->get<engine::Image>()->picture->name(), "type2");
      EXPECT_FALSE(course.sliceHolder->activeSelf());
    }
    EXPECT_EQ(ticks >= 35, course.packet->activeSelf())
        << "the packet shows from the end of the 35th tick, tick " << ticks;
    // The first 20 ticks turn 18 degrees each, one whole turn; the next 15 turn 24 each, a second
    // one. Tick 30 gives 360 + 24 * 10 = 600. After tick 35 the rotation is compared with itself,
    // so this line checks nothing there.
    EXPECT_NEAR(copy->localRotation().z,
                ticks <= 20   ? 18 * ticks
                : ticks <= 35 ? 360 + 24 * (ticks - 20)
                              : copy->localRotation().z,
                1e-3);
  }
  EXPECT_EQ(ticks, 82);
  EXPECT_TRUE(packetSeen);
  EXPECT_NEAR(start.y - lowest, 0.135f, 1e-4);
  run.frames(1);
  EXPECT_EQ(spin(run), nullptr);
  // The grant takes the column's four slots back to 0 and adds one packet; slot 0, in another
  // column, keeps its 1.
  for (int slot : {1, 4, 7, 10}) EXPECT_EQ(run.setting("lang0pizzaPart" + std::to_string(slot)), 0) << slot;
  EXPECT_EQ(run.setting("lang0pizzaPart0"), 1) << "the other columns stay";
  EXPECT_EQ(run.setting("packetType2"), 1);
  EXPECT_EQ(sliceColour(wheel(run), 4), content::unearnedColour());
}

TEST(RewardWheel, TheSpinEndsBesideWhereItSetOff) {
  MenuRun run("wheel-path");
  openCategories(run, [](MenuRun& r) { earn(r, 0, {2, 5, 8, 11}); });
  run.frames(1);
  ASSERT_NE(spin(run), nullptr);
  engine::ObjectRef copy(&spin(run)->object());
  engine::Vec2 start = wheel(run).object().rect()->anchorMin;
  // Before its last tick, which turns it 18 degrees more, moves it one step right and up, and ends it.
  for (int ticks = 0; ticks < 81;) ticks += frameTicks(run);
  ASSERT_TRUE(copy);
  engine::Vec2 beforeLast = copy->rect()->anchorMin;
  // The object is gone after tick 82, so its end position cannot be read. It is worked out from
  // the position after tick 81 plus one more step: 0.126 to the right of the wheel and level with
  // it.
  EXPECT_NEAR(beforeLast.x - start.x + market::PacketSpin::kStepRight, 0.126f, 1e-4);
  EXPECT_NEAR(beforeLast.y - start.y + market::PacketSpin::kStepDown, 0.0f, 1e-4);
  EXPECT_NEAR(copy->localRotation().z + 18, 1800, 1e-3) << "five whole turns";
  // Frames without a tick are passed over until one runs the last tick, which must destroy the
  // spin.
  while (frameTicks(run) == 0) {
  }
  EXPECT_FALSE(copy);
}

TEST(RewardWheel, TwelveSlotsGiveThreeSpinsOneAfterAnother) {
  MenuRun run("wheel-all");
  openCategories(run, [](MenuRun& r) { earn(r, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}); });
  std::vector<int> types;
  engine::ObjectRef current;
  // Room for a fourth spin is left on purpose: with three expected, all 600 frames run, and a spin
  // too many would show up in the list.
  for (int frame = 0; frame < 60 * 10 && types.size() < 4; ++frame) {
    run.frames(1);
    int spins = 0;
    engine::Object& canvas = run.get("#canvas");
    // Unlike spin(), this count includes objects waiting for destruction, so even an ending spin
    // may not share a frame with the next.
    for (std::size_t i = 0; i < canvas.childCount(); ++i)
      if (auto* s = canvas.child(i)->get<market::PacketSpin>(); s && s->packetType() > 0) ++spins;
    ASSERT_LE(spins, 1) << "one spin at a time";
    if (market::PacketSpin* s = spin(run); s && engine::ObjectRef(&s->object()) != current) {
      current = engine::ObjectRef(&s->object());
      types.push_back(s->packetType());
    }
  }
  EXPECT_EQ(types, (std::vector<int>{1, 2, 3}));
  for (int slot = 0; slot < content::kWheelSlots; ++slot)
    EXPECT_EQ(sliceColour(wheel(run), slot), content::unearnedColour()) << slot;
  for (int type = 1; type <= 3; ++type) EXPECT_EQ(run.setting("packetType" + std::to_string(type)), 1) << type;
}

// Three of the column's four slots are earned, and slot 9 is in turn missing, a number other than
// 1, and a text instead of a number. In each case it must show grey while the earned ones keep
// their colour.
TEST(RewardWheel, AColumnThatIsNotReallyFullStartsNoSpin) {
  for (const std::string odd : {"none", "2", "text"}) {
    MenuRun run("wheel-not-full");
    openCategories(run, [&](MenuRun& r) {
      earn(r, 0, {0, 3, 6});
      if (odd == "2") r.runtime().settings().setInt("lang0pizzaPart9", 2);
      if (odd == "text") r.runtime().settings().setString("lang0pizzaPart9", "1");
    });
    run.runFor(1);
    EXPECT_EQ(spin(run), nullptr) << odd;
    EXPECT_EQ(sliceColour(wheel(run), 9), content::unearnedColour()) << odd;
    EXPECT_EQ(sliceColour(wheel(run), 6), content::columnColours()[0]) << odd;
    EXPECT_EQ(run.setting("packetType1"), -99) << odd;
  }
}

// Slots are cleared and the packet granted only at the spin's end. Leaving before that keeps slot
// 9 at 1, so the column is still full and the next wheel starts its spin afresh.
TEST(RewardWheel, LeavingMidSpinGrantsNothingAndTheNextWheelSpinsAgain) {
  MenuRun run("wheel-leave");
  openCategories(run, [](MenuRun& r) { earn(r, 0, {0, 3, 6, 9}); });
  run.frames(1);
  ASSERT_NE(spin(run), nullptr);
  run.runFor(0.5);
  run.runtime().loadScene(2);
  run.frames(2);
  EXPECT_EQ(run.setting("packetType1"), -99);
  EXPECT_EQ(run.setting("lang0pizzaPart9"), 1);
  run.runtime().loadScene(3);
  run.frames(2);
  EXPECT_NE(spin(run), nullptr);
}

TEST(RewardWheel, ATapEnlargesItOverABackdropAnotherShrinksItAndTheRoundsEndLocksIt) {
  MenuRun run("wheel-tap");
  openCategories(run);
  run.frames(1);
  market::RewardWheel& w = wheel(run);
  auto& animator = *w.object().get<engine::Animator>();
  run.tap("#canvas/PizzaWheel");
  EXPECT_TRUE(w.enlarged());
  EXPECT_TRUE(w.backdrop->activeSelf());
  EXPECT_EQ(animator.currentClip(), "enlarge");
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/oyuncarkigelis", "\"volume\":0.1"}), 1);
  run.runFor(0.5);
  run.tap("#canvas/PizzaWheel/Backdrop");  // anywhere on the darkened screen
  EXPECT_FALSE(w.enlarged());
  EXPECT_FALSE(w.backdrop->activeSelf());
  EXPECT_EQ(animator.currentClip(), "shrink");
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/oyuncarkigidis"}), 1);

  // Once locked, a tap changes nothing: the last clip is still the shrinking one, and the
  // enlarging sound, counted over the whole test, stays at the one from the first tap.
  content::publish(content::RewardButtonsLocked{true});
  run.runFor(0.5);
  run.tap("#canvas/PizzaWheel");
  EXPECT_FALSE(w.enlarged());
  EXPECT_FALSE(w.backdrop->activeSelf());
  EXPECT_EQ(animator.currentClip(), "shrink");
  EXPECT_EQ(run.traced({"\"sound\"", "Sounds/oyuncarkigelis"}), 1);
}

// Quizzes count from 0 here and levels from 1, so level 2 with category 1 earns slot (2 - 1) * 3 +
// 1 = 4, in column 1. The slot is checked grey first, so its colour at the end can only come from
// this round.
TEST(RewardWheel, APerfectRoundAtLevelTwoQuizTwoEarnsSlotFourAndTheWheelShowsIt) {
  quiztest::QuizRun run(
      {.level = 2, .category = 1, .autoplay = "R", .catalogue = quiztest::catalogueOf(quiztest::category(1, 2))});
  auto& w = *run.named("Canvas/PizzaWheel").get<market::RewardWheel>();
  run.frames(1);
  EXPECT_EQ(sliceColour(w, 4), content::unearnedColour());
  ASSERT_TRUE(run.runUntil([&] { return run.resultDialog() != nullptr; }, 20));
  run.frames(2);
  EXPECT_EQ(run.runtime().settings().getInt("lang0pizzaPart4", 0), 1);
  EXPECT_EQ(sliceColour(w, 4), content::columnColours()[1]);
}

}  // namespace
