// A press of any button clicks, at the speech-and-effects volume the parents chose; popping a bubble is
// heard as its pop alone.
#include "menus_run.h"

#include "content/parents_settings.h"
#include "shared/bubble.h"

#include <nlohmann/json.hpp>

#include <sstream>

namespace menustest {
namespace {

// The volumes the click was traced at since `from`.
std::vector<double> clicks(MenuRun& run, std::size_t from) {
  // The trace holds one JSON object a line, and a line is parsed only once both texts are found in
  // it. The volumes keep the trace's order, so comparing them with a one-element vector checks the
  // number of clicks and their volume together.
  std::vector<double> volumes;
  std::istringstream lines(run.trace().substr(from));
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"event\":\"sound\"") != std::string::npos && line.find("\"Sounds/click\"") != std::string::npos)
      volumes.push_back(nlohmann::json::parse(line)["volume"]);
  return volumes;
}

TEST(ButtonClick, EveryPressClicksAtTheEffectsVolume) {
  MenuRun run("click");
  run.open(2, {language("en", 4)});
  run.runFor(0.5);
  content::setSoundVolumeStep(run.runtime().settings(), 2);
  content::mixVolumesChanged();
  std::size_t mark = run.trace().size();
  run.tap("Canvas/MarketButton");
  run.runFor(1);
  EXPECT_EQ(clicks(run, mark), std::vector<double>{0.5}) << "the market button";
  mark = run.trace().size();
  run.tap("Canvas/Market/Panel/CloseButton");
  run.runFor(0.5);
  EXPECT_EQ(clicks(run, mark), std::vector<double>{0.5}) << "the market's close button";
  // The mark is set before the back key, so a click from that key would add a second volume and
  // fail the comparison below.
  mark = run.trace().size();
  run.back();
  run.runFor(2);
  run.tap("#exitDialog/No");
  EXPECT_EQ(clicks(run, mark), std::vector<double>{0.5}) << "the exit dialog's no, and not the back key";
  content::setSoundVolumeStep(run.runtime().settings(), 0);
  content::mixVolumesChanged();
  mark = run.trace().size();
  run.tap("Canvas/Level1");
  // At step 0 the click is still traced, with volume 0: the expected list holds one zero and is
  // not empty.
  EXPECT_EQ(clicks(run, mark), std::vector<double>{0}) << "silenced with the effects";
}

TEST(ButtonClick, ABubblesTapIsHeardAsItsPopOnly) {
  MenuRun run("click-bubble");
  run.open(1, {language("tr", 4), language("en", 4)});
  run.frames(1);
  run.runFor(2.8);
  shared::Bubble* flag = nullptr;
  engine::Object& canvas = run.get("#canvas");
  for (std::size_t i = 0; i < canvas.childCount() && !flag; ++i) flag = canvas.child(i)->get<shared::Bubble>();
  ASSERT_TRUE(flag);
  std::size_t mark = run.trace().size();
  run.tap(*flag->tapButton.get());
  run.runFor(0.5);
  EXPECT_TRUE(clicks(run, mark).empty());
  // An empty click list would also follow from a tap that missed, so the pop's own sound after the
  // mark proves that the tap landed.
  EXPECT_NE(run.trace().find("Sounds/balonpatlama", mark), std::string::npos) << "the flag was not popped";
}

}  // namespace
}  // namespace menustest
