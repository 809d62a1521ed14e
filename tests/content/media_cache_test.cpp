// The media cache over real HTTP: one download per file, none when cached, nothing kept from a failure or
// from bytes that do not decode, a damaged copy fetched again, no download without a network, a server
// that hangs given up on, refused names, and the local URL forms.
#include "content/media_cache.h"
#include "content/game_session.h"
#include "engine/io/files.h"
#include "engine/media/image.h"
#include "engine/media/picture.h"
#include "game_run.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace contenttest;
using tools_test::ServerProcess;

// Runs one media operation as a sequence of its own and notes when it is done.
class MediaDriver : public engine::Behaviour {
 public:
  // Set as the last step of either sequence and polled by finish(); driver() clears it before the
  // next use.
  bool done = false;
  // What the latest file() gave, empty when no sound was to be had. driver() leaves it alone, so
  // tests can read it after the fetch.
  engine::SoundClipRef sound;
  // The name is taken by value so that the coroutine's frame holds its own copy while the sequence
  // is suspended.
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
  // Members are initialised in this order: game_ and mediaDir_ are both built from dir_, so it has
  // to stay first.
  fs::path dir_ = testsupport::freshFolder("media");
  GameRun game_{dir_};
  // The folder the server hands files out from. The cache is another folder, game_.data() /
  // "media".
  fs::path mediaDir_ = dir_ / "media";
  // Owned by the scene, and null until startGame() has run.
  engine::Object* holder_ = nullptr;

  // Every test calls this before the other helpers. Tests that run no server pass port 0.
  void startGame(int port, engine::Platform platform = engine::Platform::Desktop,
                 engine::NetworkMode network = engine::NetworkMode::On) {
    // A server started earlier was only given this path. The folder must exist before
    // copyPicture() and copySound(), since copy_file creates no folders.
    fs::create_directories(mediaDir_);
    game_.start(port, network, platform);
    holder_ = &game_.runtime().scene().addChild(std::make_unique<engine::Object>("holder"));
    // A dark grey that a shown picture turns to white, so the colour tells whether anything was
    // shown.
    holder_->add<engine::Image>().color = {0.2f, 0.2f, 0.2f, 1};
  }
  // One driver serves the whole test, added on first use. Because done is cleared here, call this
  // before starting a sequence, not between starting it and finish().
  MediaDriver& driver() {
    auto* d = holder_->get<MediaDriver>();
    if (!d) d = &holder_->add<MediaDriver>();
    d->done = false;
    return *d;
  }
  // Frames until the driver is done, bounded in real seconds as the web's time limits are.
  void finish(MediaDriver& d) {
    // This bound has to stay above kMediaPatienceSeconds, or the test of the unanswering server
    // would fail here before the cache gave up.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!d.done && std::chrono::steady_clock::now() < giveUp) game_.runtime().runFrame();
    // A failed ASSERT returns from this helper only; the calling test runs on with its own checks.
    ASSERT_TRUE(d.done);
  }
  void showPicture(const std::string& name) {
    auto& d = driver();
    d.start(d.picture(name, engine::ObjectRef(holder_)));
    finish(d);
  }
  void fetchFile(const std::string& name) {
    auto& d = driver();
    d.start(d.file(name));
    finish(d);
  }
  // Puts the same valid picture on the server under whatever name the test asks for, so only the
  // name differs between uses.
  void copyPicture(const std::string& name) {
    fs::copy_file(fs::path(BUBBLEQUIZ_TEST_DATA_DIR) / "pictures/green_blue_over_white.png", mediaDir_ / name,
                  fs::copy_options::overwrite_existing);
  }
  void copySound(const std::string& name) {
    fs::copy_file(fs::path(BUBBLEQUIZ_GENERATED_DIR) / "resources/Sounds/true.ogg", mediaDir_ / name,
                  fs::copy_options::overwrite_existing);
  }
  // The cached copy's path, once what the game handed its writer for it has landed.
  fs::path cached(const std::string& name) const {
    fs::path path = game_.data() / "media" / name;
    // Without this wait, a check that a file is absent could pass merely because its write had not
    // landed yet.
    engine::Files::waitForWrites(path);
    return path;
  }
};

TEST_F(MediaCacheTest, APictureIsDownloadedOnceShownAndThenReadFromTheCache) {
  {
    ServerProcess server({"--media-dir", mediaDir_.string()});
    startGame(server.port());
    copyPicture("fox.png");
    showPicture("fox.png");
    EXPECT_EQ(game_.requestsTo("/mobileimages/fox.png"), 1);
  }
  ASSERT_TRUE(fs::exists(cached("fox.png")));
  auto* image = holder_->get<engine::Image>();
  ASSERT_TRUE(image->picture);
  EXPECT_EQ(image->picture->name(), "fox");  // named after the file's base name, so answers can be judged
  EXPECT_EQ(image->color, (engine::Color{1, 1, 1, 1}));

  // The server is gone: the second use reads the cached copy.
  image->setPicture(nullptr);
  showPicture("fox.png");
  // The shorter pattern counts requests for all media files, so 1 is still the first download and
  // the second showing added none.
  EXPECT_EQ(game_.requestsTo("/mobileimages/"), 1);
  EXPECT_EQ(game_.requestsTo("file://"), 0);  // the cached copy is read as a file, not requested
  ASSERT_TRUE(image->picture);
  EXPECT_EQ(image->picture->name(), "fox");
}

TEST_F(MediaCacheTest, ASoundIsFetchedOnceAndThenReadFromTheCache) {
  // The server stays up for the whole test, so a needless second download would succeed; only the
  // request count would reveal it.
  ServerProcess server({"--media-dir", mediaDir_.string()});
  startGame(server.port());
  copySound("hello.ogg");
  fetchFile("hello.ogg");
  ASSERT_TRUE(driver().sound);
  EXPECT_EQ(driver().sound->name(), "hello");
  fetchFile("hello.ogg");
  ASSERT_TRUE(driver().sound);
  EXPECT_EQ(game_.requestsTo("/mobileimages/hello.ogg"), 1);
  EXPECT_EQ(game_.requestsTo("file://"), 0);
  // The cache holds the bytes just as they were served, not a re-encoded sound.
  EXPECT_EQ(readFile(cached("hello.ogg")), readFile(mediaDir_ / "hello.ogg"));
}

TEST_F(MediaCacheTest, FailedDownloadsLeaveNothingInTheCache) {
  {
    ServerProcess server({"--media-dir", mediaDir_.string(), "--fail-media", "500"});
    startGame(server.port());
    writeFile(mediaDir_ / "a.ogg", "bytes");
    copyPicture("b.png");
    fetchFile("a.ogg");
    showPicture("b.png");
  }
  fetchFile("missing.ogg");  // no server at all now
  EXPECT_FALSE(driver().sound);
  for (const char* name : {"a.ogg", "b.png", "missing.ogg"}) EXPECT_FALSE(fs::exists(cached(name))) << name;
  // Still the grey of startGame(): a failed showing leaves the image's colour untouched too.
  EXPECT_EQ(holder_->get<engine::Image>()->color, (engine::Color{0.2f, 0.2f, 0.2f, 1}));
}

TEST_F(MediaCacheTest, APictureThatDoesNotDecodeIsNeitherShownNorKept) {
  ServerProcess server({"--media-dir", mediaDir_.string()});
  startGame(server.port());
  // The bytes open with the genuine PNG signature, so a look at the signature alone would accept
  // them; only decoding shows there is no picture.
  writeFile(mediaDir_ / "broken.png", "\x89PNG\r\n\x1a\n but then nothing");
  showPicture("broken.png");
  EXPECT_FALSE(holder_->get<engine::Image>()->picture);
  EXPECT_FALSE(fs::exists(cached("broken.png")));
}

TEST_F(MediaCacheTest, AnswersThatAreNoSoundAreNeitherUsedNorKept) {
  ServerProcess server({"--media-dir", mediaDir_.string()});
  startGame(server.port());
  copySound("whole.ogg");
  std::string whole = readFile(mediaDir_ / "whole.ogg");
  // Three kinds of wrong answer: a web page, plain junk, and the first 60 bytes of a real sound,
  // which begins correctly but breaks off.
  for (auto [name, bytes] :
       std::vector<std::pair<std::string, std::string>>{{"page.ogg", "<html><body>Not here</body></html>"},
                                                        {"junk.ogg", std::string(3000, 'x')},
                                                        {"cut.ogg", whole.substr(0, 60)}}) {
    writeFile(mediaDir_ / name, bytes);
    fetchFile(name);
    EXPECT_FALSE(driver().sound) << name;
    EXPECT_FALSE(fs::exists(cached(name))) << name;
  }
}

TEST_F(MediaCacheTest, ADamagedCachedCopyIsRemovedAndFetchedAgain) {
  ServerProcess server({"--media-dir", mediaDir_.string()});
  startGame(server.port());
  copyPicture("fox.png");
  copySound("word.ogg");
  fs::create_directories(game_.data() / "media");
  // Both planted copies begin with their format's own opening bytes, so they are found damaged
  // only when decoding is tried.
  writeFile(cached("fox.png"), "\x89PNG\r\n\x1a\n cut off");
  writeFile(cached("word.ogg"), "OggS cut off");
  showPicture("fox.png");
  fetchFile("word.ogg");
  EXPECT_TRUE(holder_->get<engine::Image>()->picture);
  EXPECT_TRUE(driver().sound);
  EXPECT_EQ(readFile(cached("fox.png")), readFile(mediaDir_ / "fox.png"));
  EXPECT_EQ(readFile(cached("word.ogg")), readFile(mediaDir_ / "word.ogg"));
  // One request for each of the two files: a damaged copy costs a single download.
  EXPECT_EQ(game_.requestsTo("/mobileimages/"), 2);
}

TEST_F(MediaCacheTest, WithoutANetworkOnlyTheCacheIsRead) {
  ServerProcess server({"--media-dir", mediaDir_.string()});
  // The server is running and has the picture, so the lack of requests below comes from the
  // network mode and not from a missing server.
  startGame(server.port(), engine::Platform::Desktop, engine::NetworkMode::Off);
  copyPicture("fox.png");
  showPicture("fox.png");
  EXPECT_FALSE(holder_->get<engine::Image>()->picture);
  EXPECT_EQ(game_.requestsTo("/mobileimages/"), 0);
  fs::create_directories(game_.data() / "media");
  // Without overwrite_existing, copy_file throws if the target exists, so this line also fails
  // should the attempt above have left a copy.
  fs::copy_file(mediaDir_ / "fox.png", cached("fox.png"));
  showPicture("fox.png");
  EXPECT_TRUE(holder_->get<engine::Image>()->picture);
}

TEST_F(MediaCacheTest, ACopyCachedBesideTheGamesFilesMovesIntoTheMediaFolder) {
  startGame(0, engine::Platform::Desktop, engine::NetworkMode::Off);
  copyPicture("fox.png");
  // Planted in the data folder itself, one level above the media folder where cached copies
  // belong.
  fs::copy_file(mediaDir_ / "fox.png", game_.data() / "fox.png");
  // Named like a picture but not decodable as one, so it must be neither moved nor removed.
  writeFile(game_.data() / "notes.png", "one of ours, not a picture");
  showPicture("fox.png");
  showPicture("notes.png");
  // The image still holds the fox although notes.png was asked for last: a showing that fails
  // leaves the earlier picture in place.
  EXPECT_TRUE(holder_->get<engine::Image>()->picture);
  EXPECT_EQ(readFile(cached("fox.png")), readFile(mediaDir_ / "fox.png"));
  EXPECT_FALSE(fs::exists(game_.data() / "fox.png"));
  EXPECT_EQ(readFile(game_.data() / "notes.png"), "one of ours, not a picture");
}

TEST_F(MediaCacheTest, AServerThatDoesNotAnswerIsGivenUpOnAfterAFewSeconds) {
  ServerProcess server({"--media-dir", mediaDir_.string(), "--delay-media", "30"});
  startGame(server.port());
  copyPicture("slow.png");
  auto asked = std::chrono::steady_clock::now();
  showPicture("slow.png");
  std::chrono::duration<double> waited = std::chrono::steady_clock::now() - asked;
  // Measured in real time and bounded on both sides, so giving up too early fails as well as too
  // late.
  EXPECT_NEAR(waited.count(), content::kMediaPatienceSeconds, 0.5);
  // Other failures would also leave no picture and no cached file; the traced outcome is what
  // shows that the time limit ended this one.
  EXPECT_NE(game_.trace().find("\"outcome\":\"timeout\""), std::string::npos);
  EXPECT_FALSE(holder_->get<engine::Image>()->picture);
  EXPECT_FALSE(fs::exists(cached("slow.png")));
}

TEST_F(MediaCacheTest, AMediaNameNeverMeetsTheGamesOwnFiles) {
  ServerProcess server({"--media-dir", mediaDir_.string()});
  startGame(server.port());
  // The server offers a file with the same name as one the game keeps in its data folder. Cached
  // files go into the media subfolder, so fetching it must leave the game's own file as it was.
  writeFile(mediaDir_ / "settings.txt", "not the game's settings");
  fetchFile("settings.txt");
  std::string settings = readFile(game_.data() / "settings.txt");
  EXPECT_EQ(settings.find("not the game's settings"), std::string::npos);
  EXPECT_FALSE(fs::exists(game_.data() / "categories_9.txt"));
}

TEST_F(MediaCacheTest, NamesThatAreNotPlainFileNamesAreRefused) {
  ServerProcess server({"--media-dir", mediaDir_.string()});
  startGame(server.port());
  // Path separators of both kinds, the two dot folders, an empty name, and one of 256 + 4 = 260
  // characters, past the 255 that common file systems allow.
  for (const std::string& name : std::vector<std::string>{"../settings.txt", "a/b.png", "a\\b.png", ".", "..", "",
                                                          std::string(256, 'n') + ".png"}) {
    // Sounds and pictures are both tried with each name. A refusal must still let the sequence
    // end, or finish() would fail.
    fetchFile(name);
    showPicture(name);
  }
  EXPECT_EQ(game_.requestsTo("\"url\""), 0);
  EXPECT_EQ(game_.requestsTo("mobileimages"), 0);
}

TEST_F(MediaCacheTest, CachePathsAndEscapedMediaUrls) {
  startGame(0, engine::Platform::Android);
  EXPECT_EQ(content::cachePath("x.png"), cached("x.png"));
  // Taken from the running game, so the expectations below hold whatever address it is set up
  // with.
  std::string base = game_.runtime().service<content::GameSession>().deployment.mediaServerUrl;
  // Escaping works on UTF-8 bytes: the space becomes %20, and ş, which is the two bytes C5 9F,
  // becomes %C5%9F.
  EXPECT_EQ(content::mediaUrl("kedi kuş.png"), base + "kedi%20ku%C5%9F.png");
  // Left as they are, these characters would start a query, a fragment or an escape and cut the
  // file name short.
  EXPECT_EQ(content::mediaUrl("a?b#c%.ogg"), base + "a%3Fb%23c%25.ogg");
  EXPECT_EQ(content::mediaUrl("plain-name_1.png"), base + "plain-name_1.png");
}

}  // namespace
