// The media cache over real HTTP: one download per file, none when cached, nothing kept from a failure,
// refused names, and the local URL forms.
#include "content/game_session.h"
#include "content/media_cache.h"
#include "engine/image.h"
#include "engine/picture.h"
#include "game_run.h"

#include <gtest/gtest.h>

namespace {

using namespace contenttest;
using tools_test::ServerProcess;

// Runs one media operation as a sequence of its own and notes when it is done.
class MediaDriver : public engine::Behaviour {
 public:
  bool done = false;
  engine::SoundClipRef sound;
  engine::Sequence picture(std::string fileName, engine::ObjectRef target) {
    co_await content::showPicture(target, content::mediaPicture(fileName));
    done = true;
  }
  engine::Sequence file(std::string fileName) {
    sound = co_await content::mediaSound(fileName);
    done = true;
  }
};

class MediaCacheTest : public ::testing::Test {
 protected:
  fs::path dir = testsupport::freshFolder("media");
  GameRun game{dir};
  fs::path mediaDir = dir / "media";
  engine::Object* holder = nullptr;

  void startGame(int port, engine::Platform platform = engine::Platform::Desktop) {
    fs::create_directories(mediaDir);
    game.start(port, engine::NetworkMode::Off, platform);
    holder = &game.runtime().scene().addChild(std::make_unique<engine::Object>("holder"));
    holder->add<engine::Image>().color = {0.2f, 0.2f, 0.2f, 1};
  }
  MediaDriver& driver() {
    auto* d = holder->get<MediaDriver>();
    if (!d) d = &holder->add<MediaDriver>();
    d->done = false;
    return *d;
  }
  void finish(MediaDriver& d) {
    for (int i = 0; i < 600 && !d.done; ++i) game.runtime().runFrame();
    ASSERT_TRUE(d.done);
  }
  void showPicture(const std::string& name) {
    auto& d = driver();
    d.start(d.picture(name, engine::ObjectRef(holder)));
    finish(d);
  }
  void fetchFile(const std::string& name) {
    auto& d = driver();
    d.start(d.file(name));
    finish(d);
  }
  void copyPicture(const std::string& name) {
    fs::copy_file(fs::path(BUBBLEQUIZ_TEST_DATA_DIR) / "pictures/green_blue_over_white.png", mediaDir / name,
                  fs::copy_options::overwrite_existing);
  }
};

TEST_F(MediaCacheTest, APictureIsDownloadedOnceShownAndThenReadFromTheCache) {
  {
    ServerProcess server({"--media-dir", mediaDir.string()});
    startGame(server.port());
    copyPicture("fox.png");
    showPicture("fox.png");
    EXPECT_EQ(game.requestsTo("/mobileimages/fox.png"), 1);
  }
  ASSERT_TRUE(fs::exists(game.data() / "fox.png"));
  auto* image = holder->get<engine::Image>();
  ASSERT_TRUE(image->picture);
  EXPECT_EQ(image->picture->name(), "fox");  // named after the file's base name, so answers can be judged
  EXPECT_EQ(image->color, (engine::Color{1, 1, 1, 1}));

  // The server is gone: the second use reads the cached copy.
  image->setPicture(nullptr);
  showPicture("fox.png");
  EXPECT_EQ(game.requestsTo("/mobileimages/"), 1);
  EXPECT_EQ(game.requestsTo("file://" + (game.data() / "fox.png").string()), 1);
  ASSERT_TRUE(image->picture);
  EXPECT_EQ(image->picture->name(), "fox");
}

TEST_F(MediaCacheTest, ASoundIsFetchedOnceAndThenReadFromTheCache) {
  ServerProcess server({"--media-dir", mediaDir.string()});
  startGame(server.port());
  writeFile(mediaDir / "hello.ogg", "not really a sound, but bytes");
  fetchFile("hello.ogg");
  ASSERT_TRUE(driver().sound);
  EXPECT_EQ(driver().sound->name(), "hello");
  fetchFile("hello.ogg");
  ASSERT_TRUE(driver().sound);
  EXPECT_EQ(game.requestsTo("/mobileimages/hello.ogg"), 1);
  EXPECT_EQ(game.requestsTo("file://" + (game.data() / "hello.ogg").string()), 1);
  EXPECT_EQ(readFile(game.data() / "hello.ogg"), "not really a sound, but bytes");
}

TEST_F(MediaCacheTest, FailedDownloadsLeaveNothingInTheCache) {
  {
    ServerProcess server({"--media-dir", mediaDir.string(), "--fail-media", "500"});
    startGame(server.port());
    writeFile(mediaDir / "a.ogg", "bytes");
    copyPicture("b.png");
    fetchFile("a.ogg");
    showPicture("b.png");
  }
  fetchFile("missing.ogg");  // no server at all now
  EXPECT_FALSE(driver().sound);
  for (const char* name : {"a.ogg", "b.png", "missing.ogg"}) EXPECT_FALSE(fs::exists(game.data() / name)) << name;
  EXPECT_EQ(holder->get<engine::Image>()->color, (engine::Color{0.2f, 0.2f, 0.2f, 1}));
}

TEST_F(MediaCacheTest, APictureThatDoesNotDecodeIsNeitherShownNorKept) {
  ServerProcess server({"--media-dir", mediaDir.string()});
  startGame(server.port());
  writeFile(mediaDir / "broken.png", "\x89PNG\r\n\x1a\n but then nothing");
  showPicture("broken.png");
  EXPECT_FALSE(holder->get<engine::Image>()->picture);
  EXPECT_FALSE(fs::exists(game.data() / "broken.png"));
}

TEST_F(MediaCacheTest, NamesThatAreNotPlainFileNamesAreRefused) {
  ServerProcess server({"--media-dir", mediaDir.string()});
  startGame(server.port());
  for (std::string name : {"../settings.txt", "a/b.png", "a\\b.png", ".", "..", ""}) {
    fetchFile(name);
    showPicture(name);
  }
  EXPECT_EQ(game.requestsTo("\"url\""), 0);
  EXPECT_EQ(game.requestsTo("mobileimages"), 0);
}

TEST_F(MediaCacheTest, LocalUrlsAndEscapedMediaUrls) {
  startGame(0, engine::Platform::Android);
  std::string path = (game.data() / "x.png").string();
  EXPECT_EQ(content::localUrl(game.data() / "x.png"), "file:///" + path);
  std::string base = game.runtime().service<content::GameSession>().deployment.mediaServerUrl;
  EXPECT_EQ(content::mediaUrl("kedi kuş.png"), base + "kedi%20ku%C5%9F.png");
  EXPECT_EQ(content::mediaUrl("a?b#c%.ogg"), base + "a%3Fb%23c%25.ogg");
  EXPECT_EQ(content::mediaUrl("plain-name_1.png"), base + "plain-name_1.png");
}

TEST_F(MediaCacheTest, DesktopLocalUrlHasThreeSlashes) {
  startGame(0);
  EXPECT_EQ(content::localUrl("/data/x.png"), "file:///data/x.png");
}

}  // namespace
