// The texts of every screen and dialog, in every language of the shipped catalogue, as a child sees them:
// each label's letters stand out from what is drawn behind them by at least 4.5 : 1 (measured on the
// screen's pixels), no label breaks a word without a hyphen, and the labels of one group share one size.
// Each screen is saved as build/<preset>/screenshots/texts-LANGUAGE-SCREEN.png for a person to look at.
#include "screen_run.h"

#include "content/catalogue.h"
#include "engine/media/text_layout.h"
#include "market/market_door.h"
#include "market/purchase_dialog.h"
#include "menus/category_screen.h"
#include "menus/parents_corner.h"
#include "quiz/round_controller.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>

namespace screentest {
namespace {

constexpr double kLeastContrast = 4.5;

// Relative luminance of an sRGB pixel.
double luminance(const engine::HeadlessPresenter::Pixel& p) {
  auto linear = [](int channel) {
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
}

double contrastBetween(const engine::HeadlessPresenter::Pixel& a, const engine::HeadlessPresenter::Pixel& b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The lowest contrast between a label's letters and what is drawn right behind them, from the screen's
// pixels: the letters are where drawing them black and white changes the pixel most (fully covered, and
// not hidden by anything in front); what is behind them is the same frame with the letters left out (an
// outline stays). None when nothing of the letters can be seen.
std::optional<double> contrastOf(ScreenRun& run, engine::Object& o) {
  engine::HeadlessPresenter& screen = run.screen();
  engine::Label& label = *o.get<engine::Label>();
  engine::Transform2D toPixels = screen.viewport().canvasToPixels() * o.localToCanvas();
  engine::Vec2 a = toPixels.apply(o.rectMin()), b = toPixels.apply(o.rectMax());
  int left = std::max(0, static_cast<int>(std::min(a.x, b.x)) - 4),
      right = std::min(600, static_cast<int>(std::max(a.x, b.x)) + 4);
  int top = std::max(0, static_cast<int>(std::min(a.y, b.y)) - 4),
      bottom = std::min(960, static_cast<int>(std::max(a.y, b.y)) + 4);
  if (left >= right || top >= bottom) return std::nullopt;
  const engine::Color kept = label.color;
  auto grab = [&](engine::Color colour) {
    label.color = colour;
    screen.draw(run.scene());
    std::vector<engine::HeadlessPresenter::Pixel> pixels;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) pixels.push_back(screen.pixel(x, y));
    return pixels;
  };
  auto black = grab({0, 0, 0, 1}), white = grab({1, 1, 1, 1}), behind = grab({kept.r, kept.g, kept.b, 0});
  auto shown = grab(kept);
  label.color = kept;
  screen.draw(run.scene());
  std::vector<int> change(black.size());
  for (std::size_t i = 0; i < black.size(); ++i)
    change[i] = std::max(
        {std::abs(white[i].r - black[i].r), std::abs(white[i].g - black[i].g), std::abs(white[i].b - black[i].b)});
  int most = *std::max_element(change.begin(), change.end());
  if (most < 64) return std::nullopt;
  double lowest = 1e9;
  for (std::size_t i = 0; i < change.size(); ++i)
    if (change[i] * 10 >= most * 9) lowest = std::min(lowest, contrastBetween(shown[i], behind[i]));
  return lowest;
}

// Whether the lines are the text broken only at blanks, at line breaks or at the label's separator, and a
// word only where its line ends in a hyphen that is not in the text.
::testing::AssertionResult breaksOnlyBetweenWords(const std::string& text, const engine::Label& label,
                                                  const std::vector<std::string>& lines) {
  std::size_t at = 0;
  std::string joiner = label.separator.empty() ? " " : label.separator;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    bool last = i + 1 == lines.size();
    if (text.compare(at, line.size(), line) == 0) {
      at += line.size();
      if (last) break;
      if (text.compare(at, joiner.size(), joiner) == 0) at += joiner.size();
      // A line break, or a blank where an item too wide for a line on its own breaks.
      else if (text.compare(at, 1, "\n") == 0 || (!label.separator.empty() && text.compare(at, 1, " ") == 0))
        at += 1;
      else
        return ::testing::AssertionFailure() << "\"" << text << "\" breaks inside a word after \"" << line << "\"";
      continue;
    }
    std::string cut = line.substr(0, line.size() - engine::kCutMark.size());
    if (line.ends_with(engine::kCutMark) && text.compare(at, cut.size(), cut) == 0) {
      at += cut.size();
      continue;
    }
    return ::testing::AssertionFailure() << "line \"" << line << "\" is not the text of \"" << text << "\"";
  }
  if (at != text.size()) return ::testing::AssertionFailure() << "\"" << text << "\" is not drawn whole";
  return ::testing::AssertionSuccess();
}

void expectWholeWords(ScreenRun& run, const std::string& where) {
  for (engine::Object* o : run.shownLabels()) {
    const engine::Label& label = *o->get<engine::Label>();
    const engine::TextLayout* layout = run.screen().textLayout(label);
    if (!layout) continue;
    EXPECT_TRUE(breaksOnlyBetweenWords(label.text, label, layout->lines)) << where << ": " << pathOf(*o);
  }
}

void expectGroupsShareASize(ScreenRun& run, const std::string& where) {
  std::map<std::string, std::pair<int, std::string>> sizes;
  for (engine::Object* o : run.shownLabels()) {
    const engine::Label& label = *o->get<engine::Label>();
    const engine::TextLayout* layout = run.screen().textLayout(label);
    if (label.sizeGroup.empty() || !layout) continue;
    auto [first, added] = sizes.try_emplace(label.sizeGroup, layout->pixels, label.text);
    if (!added) {
      EXPECT_EQ(layout->pixels, first->second.first)
          << where << ": \"" << label.text << "\" and \"" << first->second.second << "\"";
    }
  }
}

// Every screen and dialog of one language, in turn, each shown to `look` when it has settled, with the
// dialog that is open (none: the screen itself). Behind an open dialog the screen is shaded and takes no
// taps: only the dialog's labels are there to be read.
using Look = std::function<void(ScreenRun&, const std::string& screen, const engine::Object* dialog)>;

// The labels to read: the screen's, or the open dialog's.
std::vector<engine::Object*> labelsToRead(ScreenRun& run, const engine::Object* dialog) {
  std::vector<engine::Object*> labels = run.shownLabels();
  if (!dialog) return labels;
  std::erase_if(labels, [&](const engine::Object* o) {
    for (const engine::Object* p = o; p; p = p->parent())
      if (p == dialog) return false;
    return true;
  });
  return labels;
}

void visitEveryScreen(int language, const Look& look) {
  {
    ScreenRun run({.scene = 1, .language = language});
    run.runFor(4);
    look(run, "language", nullptr);
  }
  {
    ScreenRun run({.scene = 2, .language = language, .grantPackets = {1, 0, 0}});
    run.runFor(3);
    look(run, "level", nullptr);
    run.back();
    run.runFor(2);
    look(run, "level-exit", &run.at("ExitDialog"));
    run.tap(run.at("ExitDialog/No"));
    run.behaviour<market::MarketDoor>().openMarket();
    run.runFor(2);
    look(run, "market", &run.at("Canvas/Market"));
    // The third item costs more than one packet: its price and the counter light up.
    run.behaviour<market::PurchaseDialog>().offer(3);
    run.runFor(0.3);
    look(run, "market-price-short", &run.at("Canvas/Market"));
    run.runFor(1);
    run.behaviour<market::PurchaseDialog>().offer(2);
    run.runFor(2);
    look(run, "market-purchase", &run.at("Canvas/Market/PurchaseDialog"));
  }
  {
    ScreenRun run({.scene = 2, .language = language});
    run.runFor(3);
    run.hold(run.at("Canvas/ParentsButton"), 3.1);
    run.runFor(0.5);
    engine::Object& corner = run.at("ParentsLayer/ParentsCorner");
    look(run, "parents-gate", &corner);
    for (char digit : std::to_string(corner.get<menus::ParentsCorner>()->gatePage()->expectedAnswer()))
      run.tap(run.at("ParentsLayer/ParentsCorner/Panel/Gate/Key" + std::string(1, digit)));
    run.runFor(0.5);
    look(run, "parents", &corner);
    corner.get<menus::ParentsCorner>()->reset()->ask();
    run.runFor(0.5);
    look(run, "parents-reset", &run.at("ParentsLayer/ParentsCorner/Panel/Settings/Confirmation"));
  }
  for (int level = 1; level <= content::kLevelsShown; ++level) {
    ScreenRun run({.scene = 3, .language = language, .level = level});
    run.runFor(9);
    look(run, "category-" + std::to_string(level), nullptr);
    if (level > 1) continue;
    run.behaviour<menus::CategoryScreen>().openPriceDialog();
    run.runFor(1);
    look(run, "category-price", &run.at("Canvas/Dialogs/PriceDialog"));
  }
  {
    ScreenRun run({.scene = 4, .language = language});
    ASSERT_TRUE(run.runUntil([&] { return run.behaviour<quiz::RoundController>().asking(); }, 15));
    run.runFor(1);
    look(run, "game", nullptr);
    run.back();
    run.runFor(2);
    look(run, "game-exit", &run.at("Canvas/ExitDialog"));
    run.tap(run.at("Canvas/ExitDialog/No"));
    run.behaviour<quiz::RoundController>().openPriceDialog();
    run.runFor(1);
    look(run, "game-price", &run.at("Canvas/Dialogs/PriceDialog"));
  }
  {
    ScreenRun run({.scene = 4, .language = language, .autoplay = "R"});
    ASSERT_TRUE(
        run.runUntil([&] { return engine::objectAtPath(run.scene(), "Canvas/Dialogs/ResultDialog") != nullptr; }, 200));
    run.runFor(1);
    look(run, "game-result", &run.at("Canvas/Dialogs/ResultDialog"));
  }
}

std::string languageName(int language) {
  return std::vector<std::string>{
      "tr", "en", "de", "fr", "es", "ru", "ar", "it", "nl", "pl"}[static_cast<std::size_t>(language)];
}

class ScreenTexts : public testing::TestWithParam<int> {};

TEST_P(ScreenTexts, EveryLabelStandsOutFromWhatIsBehindIt) {
  double lowest = 1e9;
  std::string lowestWhere;
  int measured = 0;
  visitEveryScreen(GetParam(), [&](ScreenRun& run, const std::string& screen, const engine::Object* dialog) {
    run.screenshot("texts-" + languageName(GetParam()) + "-" + screen);
    for (engine::Object* o : labelsToRead(run, dialog)) {
      std::optional<double> contrast = contrastOf(run, *o);
      if (!contrast) continue;
      ++measured;
      const std::string& text = o->get<engine::Label>()->text;
      EXPECT_GE(*contrast, kLeastContrast) << screen << ": " << pathOf(*o) << " \"" << text << "\"";
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation): made only for a new lowest
      if (*contrast < lowest) lowest = *contrast, lowestWhere = screen + ": " + pathOf(*o) + " \"" + text + "\"";
    }
  });
  std::cout << languageName(GetParam()) << ": " << measured << " labels measured, the lowest contrast " << lowest
            << " : 1 (" << lowestWhere << ")\n";
}

TEST_P(ScreenTexts, NoLabelBreaksAWordAndAGroupSharesItsSize) {
  visitEveryScreen(GetParam(), [&](ScreenRun& run, const std::string& screen, const engine::Object*) {
    expectWholeWords(run, screen);
    expectGroupsShareASize(run, screen);
  });
  // Every concept's word and every quiz's name, on the game screen's own labels.
  ScreenRun run({.scene = 4, .language = GetParam()});
  run.runFor(0.5);
  const content::Language& language = *run.session().language();
  engine::Label& word = *run.at("Canvas/ConceptWord").get<engine::Label>();
  engine::Label& quizName = *run.at("Canvas/QuizName").get<engine::Label>();
  auto linesOf = [&](const engine::Label& label) {
    run.screen().draw(run.scene());
    return run.screen().textLayout(label)->lines;
  };
  int words = 0;
  for (const content::Level& level : language.levels)
    for (const content::Quiz& quiz : level.mainCategories) {
      quizName.text = quiz.name;
      EXPECT_TRUE(breaksOnlyBetweenWords(quizName.text, quizName, linesOf(quizName)));
      for (const content::Concept& shown : quiz.subCategories) {
        word.text = shown.name;
        EXPECT_TRUE(breaksOnlyBetweenWords(word.text, word, linesOf(word)));
        ++words;
      }
    }
  EXPECT_GT(words, 50);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenTexts, testing::Range(0, 10),
                         [](const testing::TestParamInfo<int>& test) { return languageName(test.param); });

}  // namespace
}  // namespace screentest
