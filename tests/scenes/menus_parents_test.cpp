// The parents' corner on the real level screen: the gate (a three-second hold, then a sum typed on the
// keypad) refuses a short press and a wrong sum; each setting takes effect at once and after a restart;
// the reset clears the progress only after its second "yes"; every language shows it in its own words.
#include "menus_run.h"
#include "quiz_run.h"

#include "content/parents_settings.h"
#include "content/rewards.h"
#include "content/stored_keys.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/sound.h"
#include "menus/level_screen.h"
#include "menus/parents_corner.h"
#include "support/small_disk.h"

#include <optional>

namespace menustest {
namespace {

// kSettings is built from this string, so the two must keep their order: globals of one file are
// initialised from top to bottom.
const std::string kCorner = "ParentsLayer/ParentsCorner";
const std::string kSettings = kCorner + "/Panel/Settings";

// The game on the level screen with the shipped catalogue, its data folder kept across starts.
class ParentsRun : public MenuRun {
 public:
  ParentsRun() : MenuRun("parents") { openLevelScreen(); }
  // With the data folder prepared (a disk mounted on it) before the start.
  explicit ParentsRun(const std::function<void(const fs::path& data)>& prepare) : MenuRun("parents") {
    // The preparation has to come before the start, so that the game finds the mounted disk when
    // it first uses its data folder.
    prepare(data());
    openLevelScreen();
  }

  // Tests call this again as a restart. The data folder stays but the runtime's settings are new,
  // so a settings reference taken earlier must not be used afterwards; ask runtime() again.
  void openLevelScreen() {
    start();
    runtime().runFrame();  // the splash screen takes the shipped catalogue
    runtime().loadScene(2);
    runFor(0.2);
  }

  // Returns null when the corner is not open. An object marked for destruction can still be found,
  // so it is counted as closed too.
  menus::ParentsCorner* corner() {
    engine::Object* found = find(kCorner);
    return found && !found->destroyPending() ? found->get<menus::ParentsCorner>() : nullptr;
  }
  float ring() { return get("Canvas/ParentsButton/Ring").get<engine::Image>()->fillAmount; }

  // A finger on the corner's button for that long.
  void holdCornerButton(double seconds) {
    // The extra frame lets the effect of the hold show before the caller looks for it.
    hold(get("Canvas/ParentsButton"), seconds);
    frames(1);
  }
  // Digits are tapped from left to right, so 14 taps Key1 and then Key4. The number must not be
  // negative, as a minus sign would be looked up as a key.
  void type(int number) {
    for (char digit : std::to_string(number)) tap(kCorner + "/Panel/Gate/Key" + std::string(1, digit));
  }
  // Through the gate to the settings.
  void openSettings() {
    // Slightly more than the three seconds the gate asks for. A failed ASSERT in this helper ends
    // the helper only, not the test that called it.
    holdCornerButton(3.1);
    ASSERT_TRUE(corner());
    type(corner()->gatePage()->expectedAnswer());
    // The corner is looked up again after typing: a refused sum closes it, and the null check
    // keeps that a plain failure instead of a crash.
    ASSERT_TRUE(corner() && corner()->settingsShown());
    frames(2);
  }
  std::string label(const std::string& path) { return get(path).get<engine::Label>()->text; }
  engine::Color colour(const std::string& path) { return get(path).get<engine::Image>()->color; }
  // The volume the level screen's jingle is heard at now.
  float jingleHeard() {
    // The screen is looked up at each call because a restart replaces it. The volume comes from
    // the sound system, so it includes the parents' music setting.
    auto& screen = *runtime().scene().getInChildren<menus::LevelScreen>();
    return runtime().system<engine::SoundSystem>()->heardVolume(screen.jingle().voice());
  }
  // The volume a clip was last traced at since `from`.
  double tracedVolume(const std::string& clip, std::size_t from = 0) {
    // Stays -1 when the clip was not played, which no expected volume equals. Later matches
    // overwrite earlier ones, so the last one counts.
    double volume = -1;
    // `from` is a position in the trace text, normally its size at an earlier moment; one beyond
    // the end makes substr throw.
    std::istringstream lines(trace().substr(from));
    // Lines are picked by plain text before any JSON is parsed. The quotes around the clip name
    // keep a longer name with the same beginning from matching.
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"event\":\"sound\"") != std::string::npos && line.find("\"" + clip + "\"") != std::string::npos)
        volume = nlohmann::json::parse(line)["volume"];
    return volume;
  }
  fs::path dataFolder() { return runtime().files().persistentDataPath(); }
};

TEST(ParentsCorner, TheGateRefusesAShortPressAndAWrongSum) {
  ParentsRun run;
  run.tap("Canvas/ParentsButton");
  // Time goes on after the release, so a hold that kept counting without the finger would open the
  // corner here.
  run.runFor(3.5);
  EXPECT_FALSE(run.corner()) << "a tap";
  run.holdCornerButton(2.7);
  EXPECT_FALSE(run.corner()) << "held less than three seconds";
  EXPECT_EQ(run.ring(), 0) << "the ring empties when let go";

  run.holdCornerButton(3.1);
  ASSERT_TRUE(run.corner());
  EXPECT_FALSE(run.corner()->settingsShown());
  int answer = run.corner()->gatePage()->expectedAnswer();
  EXPECT_GE(answer, 10) << "two digits to type";
  EXPECT_LE(answer, 18);
  std::string sum = run.label(kCorner + "/Panel/Gate/Sum");
  EXPECT_NE(sum.find(" + "), std::string::npos) << sum;
  // Every answer from 10 to 18 begins with 1, so this first digit is right whatever the sum is.
  run.tap(kCorner + "/Panel/Gate/Key1");
  ASSERT_TRUE(run.corner()) << "one digit is not yet an answer";
  // With the answer 14 the digit typed is 5, making 15. The remainder keeps the replacement to a
  // single key, wrapping round to 0 after 9.
  run.type(answer % 10 == 9 ? 0 : answer % 10 + 1);  // the first digit is 1: the second one is wrong
  run.frames(1);
  EXPECT_FALSE(run.corner()) << "a wrong sum closes the gate";

  run.holdCornerButton(3.1);
  ASSERT_TRUE(run.corner());
  // The answer is asked of the newly opened gate and not reused, since its sum may be a different
  // one.
  run.type(run.corner()->gatePage()->expectedAnswer());
  ASSERT_TRUE(run.corner());
  EXPECT_TRUE(run.corner()->settingsShown());
  run.tap(kCorner + "/Panel/Close");
  run.frames(1);
  EXPECT_FALSE(run.corner());
}

TEST(ParentsCorner, TapsBehindTheCornerDoNothing) {
  ParentsRun run;
  run.openSettings();
  // Without the corner in front, these two would lead to the category and language screens.
  run.tap("Canvas/Level1");
  run.tap("Canvas/LanguageButton");
  // Leaves time for a delayed scene change to show itself.
  run.runFor(0.5);
  EXPECT_EQ(run.scene(), 2);
  EXPECT_TRUE(run.corner());
}

TEST(ParentsCorner, EachSettingTakesEffectAndSurvivesARestart) {
  ParentsRun run;
  // Measured before any setting is changed, as the reference for the quarter volume below.
  float fullJingle = run.jingleHeard();
  EXPECT_NEAR(fullJingle, menus::LevelScreen::kMusicVolume / 3, 0.01) << "full volume at first";
  run.openSettings();

  // The volume has four steps and is stored in percent, so the first step is 25 and the second 50.
  run.tap(kSettings + "/Music/Step1");
  EXPECT_EQ(run.setting(content::keys::kMusicVolume), 25);
  EXPECT_NEAR(run.jingleHeard(), fullJingle / 4, 0.01) << "the playing music follows at once";
  // Colours are compared with each other instead of fixed values: the sound volume is still full,
  // so its fourth bar serves as the sample of a lit one.
  EXPECT_EQ(run.colour(kSettings + "/Music/Step1/Bar"), run.colour(kSettings + "/Sound/Step4/Bar")) << "lit";
  EXPECT_NE(run.colour(kSettings + "/Music/Step2/Bar"), run.colour(kSettings + "/Music/Step1/Bar")) << "not lit";

  // Remembering the trace's length limits the search to sounds played after the next tap.
  std::size_t mark = run.trace().size();
  run.tap(kSettings + "/Sound/Step2");
  EXPECT_EQ(run.setting(content::keys::kSoundVolume), 50);
  EXPECT_NEAR(run.tracedVolume("Sounds/balonpatlama", mark), 0.5, 1e-6) << "a sample at the new volume";

  EXPECT_TRUE(run.get(kSettings + "/WordAgain/Switch/On").activeSelf());
  run.tap(kSettings + "/WordAgain/Switch");
  EXPECT_EQ(run.setting(content::keys::kWordAgain), 0);
  EXPECT_FALSE(run.get(kSettings + "/WordAgain/Switch/On").activeSelf());
  EXPECT_TRUE(run.get(kSettings + "/WordAgain/Switch/Off").activeSelf());

  run.openLevelScreen();  // a restart
  // The two settings act on different sounds: the music step scales the jingle by 0.25, while the
  // sound step scales the bubbling by 0.5. The last traced line counts, so both volumes come from
  // this start.
  EXPECT_NEAR(run.tracedVolume("Sounds/intro"), menus::LevelScreen::kMusicVolume / 3 * 0.25, 1e-6);
  EXPECT_NEAR(run.tracedVolume("Sounds/toplubaloncuk"), menus::LevelScreen::kMusicVolume * 0.5, 1e-6);
  run.openSettings();
  // The screen must show what was stored: music lit at its first bar, sound lit up to the second
  // and not the third.
  EXPECT_EQ(run.colour(kSettings + "/Music/Step1/Bar"), run.colour(kSettings + "/Sound/Step2/Bar"));
  EXPECT_NE(run.colour(kSettings + "/Sound/Step3/Bar"), run.colour(kSettings + "/Sound/Step2/Bar"));
  EXPECT_TRUE(run.get(kSettings + "/WordAgain/Switch/Off").activeSelf());

  // A round after the restart: the word once, at half the volume.
  fs::path settings = run.dataFolder() / "settings.txt";
  // The settings path was taken above, before the stop, because dataFolder() asks the running game
  // for it.
  run.stop();
  // The round is a separate game with a data folder of its own, so the copied file is the only way
  // the parents' choices reach it.
  quiztest::QuizRun round(
      {.catalogue = quiztest::catalogueOf(quiztest::category(3, 3)),
       .prepareData = [&](const fs::path& data) { fs::copy_file(settings, data / "settings.txt"); }});
  ASSERT_TRUE(round.untilAsking());
  std::string speech = "Sounds/tr_" + round.round().expectedPictureName();
  // Long enough for a second saying of the word to come if the switch were ignored.
  round.runFor(14);
  auto spoken = round.sounds();
  // Drops everything but the asked word's clip. The count is then asserted before the first entry
  // is read, so an empty list cannot be indexed.
  std::erase_if(spoken, [&](const auto& p) { return p.clip != speech; });
  ASSERT_EQ(spoken.size(), 1u) << "the word is not said again";
  EXPECT_NEAR(spoken[0].volume, 0.5, 1e-6);
}

TEST(ParentsCorner, TheRightAnswerSwitchIsOnAtFirstAndItsChangeIsStored) {
  ParentsRun run;
  run.openSettings();
  // On and Off are two separate objects, and a switch shows one of them at a time, so both are
  // checked.
  EXPECT_TRUE(run.get(kSettings + "/RightAnswer/Switch/On").activeSelf());
  EXPECT_FALSE(run.get(kSettings + "/RightAnswer/Switch/Off").activeSelf());
  run.tap(kSettings + "/RightAnswer/Switch");
  EXPECT_EQ(run.setting(content::keys::kShowRightAnswer), 0);
  EXPECT_TRUE(run.get(kSettings + "/RightAnswer/Switch/Off").activeSelf());
  EXPECT_TRUE(run.get(kSettings + "/WordAgain/Switch/On").activeSelf()) << "the other switch stays";
  run.openLevelScreen();  // a restart
  run.openSettings();
  EXPECT_TRUE(run.get(kSettings + "/RightAnswer/Switch/Off").activeSelf());
  // Switched back after the restart, which shows that the control starts from the stored state:
  // from 0 this tap must give 1.
  run.tap(kSettings + "/RightAnswer/Switch");
  EXPECT_EQ(run.setting(content::keys::kShowRightAnswer), 1);
  EXPECT_TRUE(run.get(kSettings + "/RightAnswer/Switch/On").activeSelf());
}

TEST(ParentsCorner, AFullDiskIsMarkedForTheParentsWithoutWords) {
  // Declared before the run on purpose. Locals are destroyed in reverse order, so the game is gone
  // before the disk under its data folder is taken away.
  std::optional<testsupport::SmallDisk> disk;
  ParentsRun run([&](const fs::path& data) { disk.emplace(256, data); });
  // Must stay ahead of the filling loop below: without the small disk, that loop would fill the
  // machine's real one.
  if (!disk->mounted()) GTEST_SKIP() << disk->why();
  run.openSettings();
  EXPECT_FALSE(run.get(kSettings + "/StorageTrouble").activeSelf()) << "nothing to mark while writes land";

  // The loop has no limit of its own and ends at the first write that fails. The flush is needed
  // because a buffered write reports no error until it reaches the disk.
  for (int i = 0;; ++i) {
    std::ofstream ballast(run.data() / ("ballast" + std::to_string(i)), std::ios::binary);
    if (!(ballast << std::string(4096, 'b') << std::flush)) break;
  }
  run.tap(kSettings + "/Music/Step1");  // a setting the full disk cannot keep
  // The failed write has to be over before the settings page is opened again, or there would be
  // nothing to mark yet.
  run.runtime().settings().waitForWrites();
  run.tap(kCorner + "/Panel/Close");
  run.openSettings();
  EXPECT_TRUE(run.get(kSettings + "/StorageTrouble").activeSelf());
  run.screenshot("parents-storage-trouble");
}

TEST(ParentsCorner, TheLanguageButtonOpensTheLanguageScreen) {
  ParentsRun run;
  run.openSettings();
  run.tap(kSettings + "/Language");
  run.frames(1);
  EXPECT_EQ(run.scene(), 1);
}

TEST(ParentsCorner, ResetClearsTheProgressOnlyAfterTheSecondYes) {
  ParentsRun run;
  engine::Settings& stored = run.runtime().settings();
  {
    // The batch ends with this block, so the values are complete before the corner opens and reads
    // them.
    engine::Settings::Batch oneWrite(stored);
    content::earnSlot(stored, 0, 4);
    content::earnSlot(stored, 2, 11);
    content::earnSlot(stored, 7, 1);        // a language an older catalogue had
    stored.setInt("lang1pizzaPartner", 1);  // not a slot, whatever it is
    stored.setInt(content::keys::packetCount(2), 3);
    stored.setString(content::keys::ownedItems(1, 1), "1,3");
    stored.setInt(content::keys::wornItem(1, 1), 3);
    // The chosen language is a setting and not progress; it is stored here to check that the reset
    // spares it.
    stored.setInt(content::keys::kSelectedLanguage, 0);
  }
  run.openSettings();
  const std::string rows = kSettings + "/Progress/Rows";
  EXPECT_EQ(run.get(rows).childCount(), 10u) << "one row per language";
  // The colour follows the slot's column, the remainder by three: slot 11 is in column 2 and slot
  // 4 in column 1. Slot 5 was never earned and has the neutral colour.
  EXPECT_EQ(run.colour(rows + "/2/Slots/Slot11"), content::columnColours()[2]);
  EXPECT_EQ(run.colour(rows + "/0/Slots/Slot4"), content::columnColours()[1]);
  EXPECT_EQ(run.colour(rows + "/0/Slots/Slot5"), content::unearnedColour());
  EXPECT_EQ(run.label(rows + "/3/Name"), "Français");
  EXPECT_EQ(run.label(kSettings + "/Packets/Type2/Plate/Count"), "3");

  // Samples each kind of progress, slots, packets and owned items, and reads the settings anew at
  // every call, so it can be repeated after each answer.
  auto progressKept = [&] {
    return content::slotEarned(stored, 0, 4) && content::slotEarned(stored, 2, 11) &&
           content::packetCount(stored, 2) == 3 && stored.getString(content::keys::ownedItems(1, 1), "") == "1,3";
  };
  const std::string dialog = kSettings + "/Confirmation/Dialog";
  run.tap(kSettings + "/Reset");
  EXPECT_TRUE(run.get(kSettings + "/Confirmation").activeSelf());
  run.tap(dialog + "/No");
  EXPECT_FALSE(run.get(kSettings + "/Confirmation").activeSelf());
  EXPECT_TRUE(progressKept()) << "no";
  run.tap(kSettings + "/Reset");
  run.tap(dialog + "/Yes");
  EXPECT_TRUE(progressKept()) << "one yes";
  // One confirmation is counted and the dialog stays open with its second question.
  EXPECT_EQ(run.corner()->reset()->confirmations(), 1);
  EXPECT_NE(run.label(dialog + "/Text"), "") << "asked again";
  run.tap(dialog + "/No");
  EXPECT_TRUE(progressKept()) << "yes, then no";

  // Starts over after the refusal. The earlier yes must not count any more, so the first question
  // comes again and two answers are needed.
  run.tap(kSettings + "/Reset");
  std::string firstQuestion = run.label(dialog + "/Text");
  run.tap(dialog + "/Yes");
  EXPECT_NE(run.label(dialog + "/Text"), firstQuestion);
  run.tap(dialog + "/Yes");
  EXPECT_FALSE(run.get(kSettings + "/Confirmation").activeSelf());
  for (int language = 0; language < 5; ++language)
    for (int slot = 0; slot < content::kWheelSlots; ++slot)
      EXPECT_FALSE(content::slotEarned(stored, language, slot)) << language << " " << slot;
  EXPECT_FALSE(stored.hasKey(content::keys::wheelSlot(7, 1))) << "a language the catalogue no longer lists";
  // The key begins like a slot's key, lang1pizzaPart, but goes on with letters instead of a
  // number. Clearing by prefix alone would wrongly remove it.
  EXPECT_TRUE(stored.hasKey("lang1pizzaPartner"));
  EXPECT_EQ(content::packetCount(stored, 2), 0);
  EXPECT_FALSE(stored.hasKey(content::keys::ownedItems(1, 1)));
  EXPECT_FALSE(stored.hasKey(content::keys::wornItem(1, 1)));
  // The default of -1 tells a removed key from a stored 0.
  EXPECT_EQ(stored.getInt(content::keys::kSelectedLanguage, -1), 0) << "the language stays";
  EXPECT_EQ(stored.getInt(content::keys::kWordAgain, 1), 1);
  // The rows and the packet count must be redrawn at once, on the page that is still open.
  EXPECT_EQ(run.colour(rows + "/2/Slots/Slot11"), content::unearnedColour()) << "the progress shows it";
  EXPECT_EQ(run.label(kSettings + "/Packets/Type2/Plate/Count"), "0");

  run.openLevelScreen();  // and it lasts
  // Read through the runtime and not through `stored`, which belongs to the settings before the
  // restart.
  EXPECT_FALSE(content::slotEarned(run.runtime().settings(), 0, 4));
}

TEST(ParentsCorner, EveryLanguageShowsItInItsOwnWords) {
  ParentsRun run;
  engine::Settings& stored = run.runtime().settings();
  {
    engine::Settings::Batch oneWrite(stored);
    // Some progress, packets and a lower music step are stored so that the pictures show the page
    // with varied contents.
    for (int slot : {0, 1, 4, 8, 10}) content::earnSlot(stored, 0, slot);
    for (int slot : {2, 5}) content::earnSlot(stored, 3, slot);
    stored.setInt(content::keys::packetCount(1), 2);
    stored.setInt(content::keys::packetCount(3), 1);
    content::setMusicVolumeStep(stored, 3);
  }
  // A set keeps equal titles once, so a size of ten at the end proves that no two languages share
  // a title.
  std::set<std::string> titles;
  for (int language = 0; language < 10; ++language) {
    // Each start has settings of its own, read from the kept data folder.
    run.runtime().settings().setInt(content::keys::kSelectedLanguage, language);
    run.openLevelScreen();
    // The gate is opened by hand here so that it can be checked and pictured before the sum is
    // typed.
    run.holdCornerButton(3.1);
    ASSERT_TRUE(run.corner());
    run.frames(2);
    EXPECT_NE(run.label(kCorner + "/Panel/Gate/Title"), "") << language;
    std::string title = run.label(kCorner + "/Panel/Title");
    run.screenshot("parents_gate_" + std::to_string(language));
    run.openSettings();
    EXPECT_EQ(run.label(kCorner + "/Panel/Title"), title) << "the gate and the settings share the title";
    titles.insert(title);
    for (const char* path : {"/Music/Title", "/Sound/Title", "/WordAgain/Title", "/RightAnswer/Title",
                             "/Language/Title", "/ProgressTitle", "/Reset/Title"})
      EXPECT_NE(run.label(kSettings + path), "") << language << path;
    run.runFor(0.3);  // the flags
    run.screenshot("parents_corner_" + std::to_string(language));
    // The question is only opened for its picture and never answered, so the stored progress is
    // still there for the next language.
    run.tap(kSettings + "/Reset");
    run.screenshot("parents_reset_" + std::to_string(language));
  }
  EXPECT_EQ(titles.size(), 10u);
}

}  // namespace
}  // namespace menustest
