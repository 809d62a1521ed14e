// Sound players in a headless run: every play is in the trace with its effective volume, sounds last as
// long as their clips on the game's clock, loops last until stopped, and a clip that does not decode says
// so once in the log and stays silent.
#include "engine/media/sound.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/layout.h"
#include "engine/scene/runtime.h"
#include "test_world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using enginetest::TestWorld;

// A mono 16-bit WAV file of a square wave, `seconds` long.
std::string wavFile(double seconds, int rate = 8000) {
  // The cast drops a fraction of a sample. Half a second at the default rate gives 4000 samples,
  // and as each takes two bytes, 8000 bytes of data.
  auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::string out;
  // Writes the lowest byte first, as RIFF files want it, whatever the byte order of the machine:
  // 0x2000 in two bytes comes out as 00 20.
  auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  out += "RIFF";
  // The size counts what follows this field, so it leaves out the first 8 bytes of the 44-byte
  // header. With 4000 samples it is 8036, in a file of 8044 bytes.
  put(36 + samples * 2, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(rate, 4);
  // Bytes a second, then bytes per sample and bits per sample. These must agree with the two-byte
  // mono samples written below: 16000, 2 and 16 at the default rate.
  put(rate * 2, 4);
  put(2, 2);
  put(16, 2);
  out += "data";
  put(samples * 2, 4);
  // The level flips every 20 samples, so one wave takes 40, which is 200 Hz at the default rate.
  // Read as signed 16-bit numbers, 0xe000 is -8192 and 0x2000 is 8192, so the wave swings evenly
  // about zero.
  for (std::uint32_t i = 0; i < samples; ++i) put((i / 20) % 2 ? 0x2000 : 0xe000, 2);
  return out;
}

// An Ogg page header followed by noise: looks like an OGG file, decodes as nothing.
std::string damagedOgg() { return std::string("OggS\0\x02", 6) + std::string(200, '\x5a'); }

// Only the music starts by itself; the tests that count sounds rely on that. Clips are named
// without a file ending: "Sounds/tune" is found as tune.wav and "Sounds/broken" as broken.ogg.
constexpr const char* kSounds = R"({ "name": "root", "children": [
  { "name": "Music", "components": [ { "type": "SoundPlayer", "clip": "Sounds/tune", "loop": true,
                                       "volume": 0.25, "playOnLoad": true } ] },
  { "name": "Floor", "components": [ { "type": "SoundPlayer", "clip": "Sounds/true", "volume": 0.5 } ] },
  { "name": "Broken", "components": [ { "type": "SoundPlayer", "clip": "Sounds/broken" } ] } ] })";

// Each test begins in the second scene after one frame, with the music already looping and its
// play already in the trace. A test that counts later plays calls played() first to drop that one.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The trace is directed here before the world exists, so that the play on load is caught. The
    // log is shared by the whole process and the tests count its lines, so it has to start empty.
    engine::trace().setOutput(&trace_);
    engine::log().clear();
    engine::log().setQuiet(true);
    // The constructor loads the first scene, which is empty. That leaves time to write the clip
    // files and add the sound system before a layout that names clips is loaded, as a layout
    // naming a missing clip does not load.
    world_ = std::make_unique<TestWorld>(enginetest::Layouts{{"empty", "{}"}, {"sounds", kSounds}});
    world_->write("resources/Sounds/true.wav", wavFile(0.5));
    world_->write("resources/Sounds/tune.wav", wavFile(0.2));
    world_->write("resources/Sounds/broken.ogg", damagedOgg());
    world_->runtime().addSystem(std::make_unique<engine::SoundSystem>(world_->runtime(), false));
    world_->runtime().loadScene(1);
    world_->frames(1);
  }
  void TearDown() override {
    world_.reset();
    // The trace outlives the fixture, so it has to let go of trace_ before that stream is
    // destroyed. The world goes first, while its events still have somewhere to go.
    engine::trace().setOutput(nullptr);
    engine::log().setQuiet(false);
  }

  // Both pointers are followed unchecked, so `name` must be an object of the current scene that
  // has a SoundPlayer. The result is the component itself: a new clip or volume set through it
  // stays for the rest of the test.
  engine::SoundPlayer& player(const std::string& name) {
    return *world_->scene().findByName(name)->get<engine::SoundPlayer>();
  }
  // The sounds played since the last call, as clip name and volume.
  std::vector<std::pair<std::string, double>> played() {
    std::vector<std::pair<std::string, double>> sounds;
    std::string line;
    while (std::getline(trace_, line)) {
      auto event = nlohmann::json::parse(line);
      if (event.at("event") == "sound") sounds.emplace_back(event.at("clip"), event.at("volume"));
    }
    // Reading to the end leaves the stream in a failed state, in which it would ignore later
    // writes, and the next call would find no sounds. Emptying the text then keeps events already
    // read from being returned twice.
    trace_.clear();
    trace_.str("");
    return sounds;
  }

  std::stringstream trace_;
  std::unique_ptr<TestWorld> world_;
};

TEST_F(SoundTest, EveryPlayIsTracedWithItsClipAndEffectiveVolume) {
  auto loaded = played();
  ASSERT_EQ(loaded.size(), 1u) << "the music plays on load";
  EXPECT_EQ(loaded[0].first, "Sounds/tune");
  EXPECT_NEAR(loaded[0].second, 0.25, 1e-6);

  engine::SoundPlayer& floor = player("Floor");
  floor.play();
  // 0.1665 needs four decimals, so the check below fails if the trace rounds volumes to two or
  // three.
  floor.setVolume(0.333f / 2);
  floor.play();
  floor.playOneShot(engine::soundClip("Sounds/tune"), 0.5f);
  auto sounds = played();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[0].first, "Sounds/true");
  EXPECT_NEAR(sounds[0].second, 0.5, 1e-6);
  EXPECT_NEAR(sounds[1].second, 0.1665, 1e-6);
  EXPECT_EQ(sounds[2].first, "Sounds/tune");
  EXPECT_NEAR(sounds[2].second, 0.1665 * 0.5, 1e-6) << "a one-shot plays at the player's volume times its own";
}

TEST_F(SoundTest, EachMixPlaysAtItsOwnVolumeAndAChangeReachesWhatIsPlaying) {
  auto& sound = *world_->runtime().system<engine::SoundSystem>();
  float musicVolume = 0.5f, effectsVolume = 0.25f;
  // The lambda refers to the two variables, so the test turns a mix up or down by assigning to
  // them. Players whose mix is not Music get the effects' volume.
  sound.setMixVolumes(
      [&](engine::SoundMix mix) { return mix == engine::SoundMix::Music ? musicVolume : effectsVolume; });
  engine::SoundPlayer& music = player("Music");
  music.mix = engine::SoundMix::Music;
  // Drops the play on load, which happened before the mix and the volumes were set. The music is
  // then played anew to get a traced volume of 0.25 * 0.5.
  played();
  music.play();
  player("Floor").play();
  player("Floor").playOneShot(engine::soundClip("Sounds/tune"), 0.5f);
  auto sounds = played();
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_NEAR(sounds[0].second, 0.25 * 0.5, 1e-6) << "the music at its player's volume times the music's";
  EXPECT_NEAR(sounds[1].second, 0.5 * 0.25, 1e-6) << "an effect at its player's volume times the effects'";
  EXPECT_NEAR(sounds[2].second, 0.5 * 0.5 * 0.25, 1e-6);
  EXPECT_NEAR(sound.heardVolume(music.voice()), 0.125, 0.01);

  musicVolume = 1;
  EXPECT_NEAR(sound.heardVolume(music.voice()), 0.125, 0.01) << "until it is told, what plays keeps its volume";
  sound.mixVolumesChanged();
  EXPECT_NEAR(sound.heardVolume(music.voice()), 0.25, 0.01);
  // A player's own volume reaches its playing voice at once, with no call to mixVolumesChanged():
  // 0.5 times the music's 1.
  music.setVolume(0.5f);
  EXPECT_NEAR(sound.heardVolume(music.voice()), 0.5, 0.01);
  musicVolume = 0;
  sound.mixVolumesChanged();
  EXPECT_EQ(sound.heardVolume(music.voice()), 0);
  // 0.125 is the volume of play(), 0.5 * 0.25. The one-shot started after it sounds at 0.0625, so
  // voice() still stands for the play and not for the one-shot.
  EXPECT_NEAR(sound.heardVolume(player("Floor").voice()), 0.125, 0.01) << "the effects keep theirs";
}

TEST_F(SoundTest, ASoundLastsAsLongAsItsClipAndALoopUntilStopped) {
  engine::SoundPlayer& floor = player("Floor");
  EXPECT_FALSE(floor.isPlaying());
  floor.play();
  world_->frames(29);  // 0.48 s of a 0.5 s clip
  EXPECT_TRUE(floor.isPlaying());
  // Frames are a sixtieth of a second apart, so 31 of them make 0.52 s, just past the clip's end.
  world_->frames(2);
  EXPECT_FALSE(floor.isPlaying());

  engine::SoundPlayer& music = player("Music");
  // Two seconds, ten times the length of the tune.
  world_->frames(120);
  EXPECT_TRUE(music.isPlaying()) << "a loop goes on past its clip's end";
  music.stop();
  EXPECT_FALSE(music.isPlaying());

  floor.playOneShot(floor.clip);
  EXPECT_TRUE(floor.isPlaying());
  floor.stop();
  EXPECT_FALSE(floor.isPlaying()) << "stop ends the one-shots too";
}

TEST_F(SoundTest, AClipThatDoesNotDecodeSaysSoOnceAndStaysSilent) {
  played();
  engine::SoundPlayer& broken = player("Broken");
  broken.play();
  broken.play();
  broken.playOneShot(broken.clip);
  EXPECT_TRUE(played().empty());
  EXPECT_FALSE(broken.isPlaying());
  // Three attempts, one line. The count also shows that loading the scene logged nothing, although
  // its layout names this clip: the damage is noticed on playing.
  ASSERT_EQ(engine::log().lines().size(), 1u);
  EXPECT_NE(engine::log().lines()[0].find("Sounds/broken"), std::string::npos) << engine::log().lines()[0];
  player("Floor").play();
  EXPECT_EQ(played().size(), 1u) << "the game goes on with its other sounds";
}

TEST_F(SoundTest, ADownloadedClipIsNamedAfterItsFilesBaseNameAndBytesThatAreNoSoundMakeNone) {
  played();
  engine::SoundPlayer& floor = player("Floor");
  // A clip made from bytes can replace the one the layout named. The trace then shows its name
  // without the file ending.
  floor.clip = engine::decodedSoundFromBytes("en_owl.wav", wavFile(0.1));
  ASSERT_TRUE(floor.clip);
  floor.play();
  auto sounds = played();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].first, "en_owl");

  // Too short for any header, and empty, too: the sanitizer build watches that nothing of them is kept.
  for (const std::string& junk : {std::string("not a sound at all"), std::string("<html>404</html>"),
                                  wavFile(0.1).substr(0, 30), std::string("OggS"), std::string()})
    EXPECT_EQ(engine::decodedSoundFromBytes("fr_owl.ogg", junk), nullptr);
  // Five inputs give five lines although they share one name: here each call reports for itself,
  // unlike the repeated plays of one broken resource. It also shows that the good clip above
  // logged nothing.
  ASSERT_EQ(engine::log().lines().size(), 5u);
  EXPECT_NE(engine::log().lines()[0].find("fr_owl"), std::string::npos);
}

TEST_F(SoundTest, AResourceIsLoadedOnceAndAMissingOneIsLogged) {
  // Compares pointers, so it holds only if the player and this call share one clip object.
  EXPECT_EQ(engine::soundClip("Sounds/true"), player("Floor").clip);
  EXPECT_EQ(engine::soundClip("Sounds/none"), nullptr);
  ASSERT_EQ(engine::log().lines().size(), 1u);
  EXPECT_NE(engine::log().lines()[0].find("Sounds/none"), std::string::npos);
}

TEST_F(SoundTest, ALayoutNamingAMissingSoundDoesNotLoad) {
  std::string message;
  // TestWorld loads its first scene in the constructor, so the error is thrown from there. If
  // nothing is thrown, the message stays empty and both checks below fail.
  try {
    TestWorld world(
        enginetest::Layouts{{"missing", R"({"components": [{"type": "SoundPlayer", "clip": "Sounds/none"}]})"}});
  } catch (const engine::LayoutError& e) {
    message = e.what();
  }
  EXPECT_NE(message.find("SoundPlayer.clip"), std::string::npos) << message;
  EXPECT_NE(message.find("Sounds/none"), std::string::npos) << message;
}

TEST_F(SoundTest, ALoopEndsWithItsPlayersObjectAndAOneShotPlaysOut) {
  auto& sound = *world_->runtime().system<engine::SoundSystem>();
  EXPECT_EQ(sound.channelsSounding(), 1) << "the music";
  player("Music").playOneShot(engine::soundClip("Sounds/true"));
  EXPECT_EQ(sound.channelsSounding(), 2);
  // The one-shot has half a second to play and only one frame passes, so it cannot have ended by
  // itself when the channels are counted again.
  world_->scene().findByName("Music")->destroy();
  world_->frames(1);
  EXPECT_EQ(sound.channelsSounding(), 1) << "the one-shot of the destroyed player is still sounding";
}

TEST_F(SoundTest, AtANewSceneAClipNobodyHoldsGoesUnlessItStillSounds) {
  // Ten seconds outlast the few frames of this test, so the word is still sounding at its end.
  world_->write("resources/Sounds/word.wav", wavFile(10));
  world_->write("resources/Sounds/other.wav", wavFile(0.5));
  world_->frames(1);  // the scene's first frame, past which it holds what it named
  std::weak_ptr<engine::SoundClip> sounding = engine::soundClip("Sounds/word");
  player("Floor").playOneShot(sounding.lock());
  // A weak pointer does not keep the clip alive, and the reference returned here is gone at the
  // end of the statement. What keeps this clip until the scene changes is therefore the engine and
  // not the test.
  std::weak_ptr<engine::SoundClip> idle = engine::soundClip("Sounds/other");
  world_->frames(1);
  EXPECT_FALSE(idle.expired()) << "kept while the scene lasts";

  world_->runtime().loadScene(0);
  world_->frames(2);
  EXPECT_TRUE(idle.expired()) << "nobody held it";
  EXPECT_FALSE(sounding.expired()) << "its word is still being said";
  // The earlier clip object has expired, so this one has to come from the file again; decoding it
  // shows that it is usable and not just present.
  engine::SoundClipRef again = engine::soundClip("Sounds/other");
  ASSERT_NE(again, nullptr);
  auto& sound = *world_->runtime().system<engine::SoundSystem>();
  EXPECT_TRUE(sound.decode(*again)) << "read anew when asked for again";
}

TEST(SoundDevice, AWindowedRunWithoutASoundDeviceGoesOnSilently) {
  // SDL picks its audio driver by this variable. A name that no driver has makes opening the
  // device fail even on a machine with sound, so it must be set before the sound system is built.
  setenv("SDL_AUDIODRIVER", "no-such-device", 1);
  engine::log().clear();
  engine::log().setQuiet(true);
  {
    TestWorld world(enginetest::Layouts{{"empty", "{}"}});
    world.write("resources/Sounds/true.wav", wavFile(0.1));
    // Declared after the world, so it is destroyed before the runtime it was given. It is not
    // added to the runtime.
    engine::SoundSystem sound(world.runtime(), true);
    EXPECT_FALSE(sound.audible());
    ASSERT_EQ(engine::log().lines().size(), 1u);
    EXPECT_NE(engine::log().lines()[0].find("no sound device"), std::string::npos) << engine::log().lines()[0];
    engine::Voice started = sound.start(engine::soundClip("Sounds/true"), 1, false);
    EXPECT_TRUE(sound.sounding(started)) << "clips still decode and play, unheard";
    sound.halt(started);
  }
  unsetenv("SDL_AUDIODRIVER");
  engine::log().setQuiet(false);
}

TEST_F(SoundTest, StopEndsTheLoop) {
  auto& sound = *world_->runtime().system<engine::SoundSystem>();
  player("Music").stop();
  // No frame runs in between, so a stopped loop must give up its channel at once.
  EXPECT_EQ(sound.channelsSounding(), 0);
}

}  // namespace
