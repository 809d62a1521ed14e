// The background fetch over real HTTP: after one start with a network, the media folder holds every file
// the served catalogue names that the game does not ship, each fetched once, so that the next start
// without a network plays a whole round of such concepts with no request at all. A slow media server holds
// up no question, and files the server does not have are asked for once and then left alone.
#include "content/media_prefetch.h"
#include "content/content_rules.h"
#include "content/media_cache.h"
#include "content/scenes.h"
#include "content/stored_keys.h"
#include "engine/io/files.h"
#include "engine/scene/resources.h"
#include "game_run.h"
#include "quiz/autoplay.h"
#include "quiz/round_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

namespace {

using namespace contenttest;
using tools_test::ServerProcess;

const fs::path kServedCatalogue = fs::path(BUBBLEQUIZ_GENERATED_DIR) / "served-catalogue.json";
const fs::path kMediaFolder = fs::path(BUBBLEQUIZ_GENERATED_DIR) / "media";

// The files of the catalogue that only the media server has.
std::set<std::string> unshippedFiles(engine::Runtime& runtime, const content::Languages& languages) {
  std::set<std::string> files;
  for (const auto& m : content::namedMedia(languages)) {
    bool shipped = m.picture ? runtime.resources().find(m.resource, {".png", ".svg"}).has_value()
                             : runtime.resources().find(m.resource, {".ogg", ".wav"}).has_value();
    if (!shipped) files.insert(m.fileName);
  }
  return files;
}

// The media requests of the run, in the order they were made.
std::vector<std::string> mediaRequests(const GameRun& game) {
  std::vector<std::string> urls;
  std::istringstream lines(game.trace());
  for (std::string line; std::getline(lines, line);)
    if (line.find("\"event\":\"request\"") != std::string::npos && line.find("/mobileimages/") != std::string::npos)
      urls.push_back(nlohmann::json::parse(line)["url"]);
  return urls;
}

content::MediaPrefetch& prefetch(GameRun& game) { return *game.runtime().system<content::MediaPrefetch>(); }

// Frames until the background fetch has nothing left, bounded in real seconds as the web's limits are.
bool untilFetched(GameRun& game) {
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!game.session().catalogue() && game.runtime().clock().time() < 10) game.runtime().runFrame();
  game.runtime().runFrame();
  while (prefetch(game).waiting() > 0 && std::chrono::steady_clock::now() < giveUp) game.runtime().runFrame();
  return prefetch(game).waiting() == 0;
}

TEST(MediaPrefetch, OneOnlineStartFillsTheCacheAndTheNextStartOfflineNeedsNothing) {
  fs::path dir = testsupport::freshFolder("prefetch");
  std::set<std::string> expected;
  {
    ServerProcess server({"--catalogue", kServedCatalogue.string(), "--media-dir", kMediaFolder.string()});
    ASSERT_TRUE(server.listening());
    GameRun online(dir);
    online.start(server.port(), engine::NetworkMode::On);
    ASSERT_TRUE(untilFetched(online));
    ASSERT_TRUE(online.session().catalogue());
    expected = unshippedFiles(online.runtime(), online.session().everyLanguage());
    EXPECT_GE(expected.size(), 3u) << "the served catalogue names media that only the server has";
    for (const std::string& file : expected) {
      engine::Files::waitForWrites(online.data() / "media" / file);
      EXPECT_TRUE(fs::exists(online.data() / "media" / file)) << file;
      EXPECT_EQ(online.requestsTo("/mobileimages/" + file), 1) << file << " is fetched once";
    }
    EXPECT_EQ(online.requestsTo("/mobileimages/"), static_cast<int>(expected.size())) << "nothing shipped is fetched";
    // Pictures are asked for before sounds; two run at once, so the last picture may end after a sound.
    auto isPicture = [](const std::string& name) { return name.ends_with(".png"); };
    auto pictures = static_cast<std::size_t>(std::count_if(expected.begin(), expected.end(), isPicture));
    std::vector<std::string> order = mediaRequests(online);
    ASSERT_GE(order.size(), pictures);
    for (std::size_t i = 0; i + content::MediaPrefetch::kAtOnce <= pictures; ++i)
      EXPECT_TRUE(isPicture(order[i])) << i << ": " << order[i];
    online.runSplash();
    // The child chose the first language, so the next start opens the level screen.
    engine::Settings& settings = online.runtime().settings();
    engine::Settings::Batch oneWrite(settings);
    settings.setInt(content::keys::kFirstOpen, 1);
    settings.setInt(content::keys::kSelectedLanguage, 0);
  }

  GameRun offline(dir);
  offline.start(0, engine::NetworkMode::Off);
  offline.runSplash();
  ASSERT_EQ(offline.runtime().sceneIndex(), 2);
  ASSERT_EQ(unshippedFiles(offline.runtime(), offline.session().everyLanguage()), expected)
      << "the stored served catalogue";
  // Level 4's wild animals hold a concept of each kind the server alone has: one it serves in both
  // catalogues (kangaroo) and one only in its own (owl).
  offline.session().moveTo(4, 0);
  offline.runtime().addSystem(std::make_unique<quiz::Autoplay>("R"));
  content::openScene(content::Scene::Game);
  offline.runFor(0.1);
  auto& round = *offline.runtime().scene().getInChildren<quiz::RoundController>();
  int concepts = round.conceptCount();
  std::size_t mark = offline.trace().size();
  auto giveUp = offline.runtime().clock().time() + 150;
  while (!round.rewardButtonsLocked() && offline.runtime().clock().time() < giveUp) offline.runtime().runFrame();
  offline.runFor(3.5);
  EXPECT_EQ(concepts, 10);
  EXPECT_EQ(round.conceptCount(), 10) << "none was left out";
  EXPECT_EQ(round.rightAnswers(), 10);
  EXPECT_EQ(offline.runtime().settings().getInt("lang0pizzaPart9", 0), 1);
  EXPECT_EQ(offline.trace().find("\"url\":\"http", mark), std::string::npos) << "no request went out";
}

// From the game screen's opening to its first question's speech step, on the first quiz, which ships all
// its media.
double secondsToTheFirstQuestion(GameRun& game) {
  while (!game.session().catalogue() && game.runtime().clock().time() < 10) game.runtime().runFrame();
  content::openScene(content::Scene::Game);
  game.runFor(1.0 / 60);
  double began = game.runtime().clock().time();
  auto& round = *game.runtime().scene().getInChildren<quiz::RoundController>();
  while (!round.asking() && game.runtime().clock().time() < began + 10) game.runtime().runFrame();
  return game.runtime().clock().time() - began;
}

TEST(MediaPrefetch, ASlowMediaServerHoldsUpNoQuestion) {
  GameRun reference(testsupport::freshFolder("prefetch-reference"));
  reference.start(0, engine::NetworkMode::Off);
  double usual = secondsToTheFirstQuestion(reference);

  ServerProcess server(
      {"--catalogue", kServedCatalogue.string(), "--media-dir", kMediaFolder.string(), "--delay-media", "2"});
  ASSERT_TRUE(server.listening());
  GameRun game(testsupport::freshFolder("prefetch-slow"));
  game.start(server.port(), engine::NetworkMode::On);
  EXPECT_NEAR(secondsToTheFirstQuestion(game), usual, 1e-6);
  EXPECT_GT(prefetch(game).waiting(), 0u) << "the fetch is still waiting on the server meanwhile";
}

TEST(MediaPrefetch, FilesTheServerLacksAreAskedForOnceAndLeftAlone) {
  fs::path dir = testsupport::freshFolder("prefetch-missing");
  fs::path emptyMedia = dir / "no-media";
  fs::create_directories(emptyMedia);
  ServerProcess server({"--catalogue", kServedCatalogue.string(), "--media-dir", emptyMedia.string()});
  ASSERT_TRUE(server.listening());
  GameRun game(dir);
  game.start(server.port(), engine::NetworkMode::On);
  ASSERT_TRUE(untilFetched(game));
  game.runFor(5);
  std::set<std::string> files = unshippedFiles(game.runtime(), game.session().everyLanguage());
  EXPECT_EQ(game.requestsTo("/mobileimages/"), static_cast<int>(files.size()));
  EXPECT_FALSE(fs::exists(game.data() / "media") && !fs::is_empty(game.data() / "media"));
}

TEST(MediaPrefetch, WithoutANetworkNothingIsFetched) {
  fs::path dir = testsupport::freshFolder("prefetch-offline");
  ServerProcess server({"--catalogue", kServedCatalogue.string(), "--media-dir", kMediaFolder.string()});
  ASSERT_TRUE(server.listening());
  GameRun game(dir);
  game.start(server.port(), engine::NetworkMode::Off);
  game.runSplash();
  EXPECT_EQ(prefetch(game).waiting(), 0u);
  EXPECT_EQ(game.requestsTo("/mobileimages/"), 0);
}

}  // namespace
