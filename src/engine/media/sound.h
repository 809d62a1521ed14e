// Sound: clips found by resource path ("Sounds/true", an .ogg or .wav file) or made from downloaded bytes,
// and the "SoundPlayer" component that plays them. A clip from the resources is only a file's name until it
// first plays: the sound system then reads and decodes it, once, keeps it while a scene holds it or it
// sounds, and mixes up to kChannels sounds at a time, so that a burst of pops is not cut short. Every play
// is written to the trace ("sound", clip name, effective volume). A headless run mixes the same way on
// SDL's silent driver: nothing is heard.
//
// Each player belongs to one of two mixes, music or effects (speech included), and every sound plays at its
// player's volume times its mix's volume, which the game may tie to a setting of its own.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/members.h"
#include "engine/scene/runtime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SoundClip {
 public:
  // `name`: the resource path, or the downloaded file's base name. `bytes`: the encoded file.
  SoundClip(std::string name, std::string bytes);
  // A clip whose encoded file is read when it first plays.
  SoundClip(std::string name, std::filesystem::path file);
  ~SoundClip();
  SoundClip(const SoundClip&) = delete;
  SoundClip& operator=(const SoundClip&) = delete;

  const std::string& name() const { return name_; }

 private:
  friend class SoundSystem;
  struct Samples;
  std::string name_;
  std::filesystem::path file_;  // empty for a clip made from bytes
  std::string bytes_;           // released once decoded
  bool decodeTried_ = false;
  std::unique_ptr<Samples> samples_;  // null until decoded, and for good when the bytes did not decode
};

using SoundClipRef = std::shared_ptr<SoundClip>;

// The two volumes a listener may set apart: the music, and everything else.
enum class SoundMix { Effects, Music };

template <>
struct FieldCodec<SoundClipRef> {
  static void read(const LayoutValue& v, SoundClipRef& out, LoadContext& context);
};

// The runtime's clip by resource path, loaded once; null (and a line in the log) when there is none.
SoundClipRef soundClip(const std::string& path);
// A clip from downloaded bytes, named after the file's base name, once they decode as a sound; null (and a
// line in the log) when they do not, or when no sound system runs to tell.
SoundClipRef decodedSoundFromBytes(const std::string& fileName, std::string bytes);

// One sound that a player started: which channel it is on and until when, on the game's clock, it sounds.
struct Voice {
  int channel = -1;
  SoundClipRef clip;
  double endsAt = 0;
  bool loop = false;
  SoundMix mix = SoundMix::Effects;
};

class SoundPlayer : public Behaviour {
 public:
  SoundClipRef clip;
  bool loop = false;
  bool playOnLoad = false;
  // Set before a sound starts; a sound keeps the mix it started in.
  SoundMix mix = SoundMix::Effects;

  ~SoundPlayer() override;

  float volume() const { return volume_; }
  // 0..1; a sound that is playing follows it.
  void setVolume(float volume);

  // Plays the clip from its start, ending what this player's play() started before.
  void play();
  // Plays a clip over whatever sounds, at this player's volume times `volumeScale`.
  void playOneShot(const SoundClipRef& clip, float volumeScale = 1);
  // Ends every sound this player started.
  void stop();
  bool isPlaying() const;
  // The sound play() started, for asking the sound system about it.
  const Voice& voice() const { return main_; }

  void onLoad() override;
  void describe(Members& m) override;

 private:
  float volume_ = 1;
  Voice main_;
  std::vector<Voice> oneShots_;
};

// The object's sound player, added when it has none: "take the player on this object, or add one".
SoundPlayer& soundPlayerOf(Object& object);

class SoundSystem : public System {
 public:
  static constexpr int kChannels = 32;

  // audible: play on the sound device. Without one (or when not audible) nothing is heard, and clips
  // still decode, so that a broken one is found out the same way in every run.
  SoundSystem(Runtime& runtime, bool audible);
  ~SoundSystem() override;
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  // The sound system of the newest runtime that has one; null when there is none.
  static SoundSystem* current();

  bool audible() const { return audible_; }
  SoundClipRef clip(const std::string& path);
  // `volume` is the player's; the mix's volume comes on top.
  Voice start(const SoundClipRef& clip, float volume, bool loop, SoundMix mix = SoundMix::Effects);
  void setVolume(const Voice& voice, float volume);
  // The volume the voice is mixed at now (its player's times its mix's); 0 once it has ended.
  float heardVolume(const Voice& voice) const;

  // The volume of each mix (0..1), asked at every start and every change of a sound's volume, so that it
  // may read a setting as it stands; 1 for both until the game gives one.
  void setMixVolumes(std::function<float(SoundMix)> volumeOf) { mixVolumeOf_ = std::move(volumeOf); }
  float mixVolume(SoundMix mix) const { return mixVolumeOf_ ? mixVolumeOf_(mix) : 1.0f; }
  // The sounds playing now take the mix volumes as they stand now.
  void mixVolumesChanged();
  void halt(const Voice& voice);
  bool sounding(const Voice& voice) const;
  // Decodes the clip now, if it has not been; false when it is not a sound.
  bool decode(SoundClip& clip);
  // Channels that are mixing a sound now.
  int channelsSounding() const;

  // At a new scene's first frame, the clips that nothing but this system holds and that no longer sound
  // are let go, so the words of a round do not pile up over a long session. Asked for again, a clip is
  // read anew.
  void advance(Object& scene, double dt) override;

 private:
  bool soundingNow(const SoundClip& clip) const;

  Runtime& runtime_;
  SoundSystem* previous_;
  bool audible_ = false;
  bool mixerOpen_ = false;
  std::map<std::string, SoundClipRef> clips_;
  std::uint64_t sceneSeen_ = 0;  // the id of the last frame's scene
  std::function<float(SoundMix)> mixVolumeOf_;
  // What each channel was last started with, so that a change of a mix's volume reaches what is playing.
  struct ChannelUse {
    const void* chunk = nullptr;
    float volume = 0;
    SoundMix mix = SoundMix::Effects;
  };
  std::array<ChannelUse, kChannels> channels_{};
};

}  // namespace engine
