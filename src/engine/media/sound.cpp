/*
 * Plays sounds through SDL_mixer: a path or downloaded bytes become a shared clip, the clip is
 * decoded at most once, and a start puts it on a free channel and returns a Voice. The player
 * keeps that Voice and hands it back to change the volume, halt the sound or ask about it. Whether
 * a sound still runs is judged by the game clock, while work on a channel first checks that the
 * channel still plays the same chunk. Players reach the system through one shared pointer to the
 * newest, and do without sound when it is null.
 */
#include "engine/media/sound.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/fields.h"
#include "engine/scene/layout.h"
#include "engine/scene/resources.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

// Owns the decoded chunk, which is freed with the last reference to its clip. Mix_FreeChunk also
// halts channels still playing it.
struct SoundClip::Samples {
  Mix_Chunk* chunk;
  double seconds;
  ~Samples() { Mix_FreeChunk(chunk); }
};

namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the one SoundSystem::current() gives
SoundSystem* currentSystem = nullptr;

constexpr int kFrequency = 44100;
// At 44100 frames a second, 1024 frames are about 23 ms of sound per buffer.
constexpr int kChunkFrames = 1024;

std::optional<std::filesystem::path> soundFile(Resources& resources, const std::string& path) {
  return resources.find(path, {".ogg", ".wav"});
}

SoundClipRef loadClip(Resources& resources, const std::string& path) {
  auto file = soundFile(resources, path);
  if (!file) return nullptr;
  return std::make_shared<SoundClip>(path, *file);
}

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Length of a chunk in the opened mixer's format, to which loading has converted it, not in the
// file's own. At 44100 Hz, two channels and 16 bits a second takes 176400 bytes, so 88200 bytes
// last 0.5 s. Zero when the mixer is not open.
double secondsOf(const Mix_Chunk& chunk) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) return 0;
  double bytesPerSecond = double(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
  return chunk.alen / bytesPerSecond;
}

// Clamping comes first because Mix_Volume takes a negative number as a question, not a setting.
// With a maximum of 128, 0.5 gives 64 and 1.7 gives 128.
int mixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// Opens the mixer on the named audio driver (null: the system's choice); false, with SDL's reason, if not.
bool openMixer(const char* driver) {
  // Override priority lets this choice win over an SDL_AUDIODRIVER environment variable.
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  Mix_Init(MIX_INIT_OGG);
  bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // The subsystem is shut again on failure, because SDL picks its driver when audio starts: a
  // second call with another driver needs a fresh start.
  if (opened && Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opened = false;
  }
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

// A channel may have gone on to another sound since: only ours is touched.
bool stillOurs(const Voice& voice, Mix_Chunk* chunk) {
  // Mix_GetChunk still names the last chunk after it has ended, so Mix_Playing is asked too.
  return voice.channel >= 0 && Mix_GetChunk(voice.channel) == chunk && Mix_Playing(voice.channel);
}

}  // namespace

SoundClip::SoundClip(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}
SoundClip::SoundClip(std::string name, std::filesystem::path file) : name_(std::move(name)), file_(std::move(file)) {}
SoundClip::~SoundClip() = default;

void FieldCodec<SoundClipRef>::read(const LayoutValue& v, SoundClipRef& out, LoadContext& context) {
  std::string path = argumentFrom<std::string>(v);
  auto file = soundFile(context.resources(), path);
  // A missing sound in a layout is an error here, whereas soundClip() only logs it and returns
  // null.
  if (!file) throw MemberError("no sound \"" + path + "\" (.ogg or .wav)");
  SoundSystem* system = SoundSystem::current();
  out = system ? system->clip(path) : std::make_shared<SoundClip>(path, *file);
}

SoundClipRef soundClip(const std::string& path) {
  SoundSystem* system = SoundSystem::current();
  SoundClipRef clip = system ? system->clip(path) : loadClip(runtime().resources(), path);
  if (!clip) log().warn("no sound \"" + path + "\" (.ogg or .wav)");
  return clip;
}

SoundClipRef decodedSoundFromBytes(const std::string& fileName, std::string bytes) {
  auto clip = std::make_shared<SoundClip>(baseName(fileName), std::move(bytes));
  SoundSystem* system = SoundSystem::current();
  if (!system || !system->decode(*clip)) return nullptr;
  return clip;
}

SoundSystem* SoundSystem::current() { return currentSystem; }

// Systems nest: the newest is current and remembers the one it replaced, which its destructor puts
// back. They must therefore end in the reverse order of their making.
SoundSystem::SoundSystem(Runtime& runtime, bool audible) : runtime_(runtime), previous_(currentSystem) {
  currentSystem = this;
  audible_ = audible && openMixer(nullptr);
  if (audible && !audible_)
    log().warn(std::string("no sound device (") + SDL_GetError() + "): the game plays without sound");
  // Without a device everything runs the same on SDL's silent driver, so clips decode and channels mix as
  // they would on a phone.
  mixerOpen_ = audible_ || openMixer("dummy");
  if (!mixerOpen_) {
    log().warn(std::string("sound cannot be decoded (") + SDL_GetError() + "): every clip stays silent");
    return;
  }
  Mix_AllocateChannels(kChannels);
}

SoundSystem::~SoundSystem() {
  currentSystem = previous_;
  // Dropped before the mixer closes, so that chunks nobody else holds are freed while it is open.
  clips_.clear();
  if (!mixerOpen_) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SoundClipRef SoundSystem::clip(const std::string& path) {
  auto it = clips_.find(path);
  if (it != clips_.end()) return it->second;
  SoundClipRef clip = loadClip(runtime_.resources(), path);
  // Only found clips are kept; a missing path is looked up again at the next request.
  if (clip) clips_[path] = clip;
  return clip;
}

bool SoundSystem::decode(SoundClip& clip) {
  // A clip is tried once, and later calls repeat that outcome. With the mixer closed it is not
  // marked as tried.
  if (clip.decodeTried_ || !mixerOpen_) return clip.samples_ != nullptr;
  clip.decodeTried_ = true;
  std::string bytes = clip.file_.empty() ? std::move(clip.bytes_) : readBytes(clip.file_);
  clip.bytes_.clear();
  // The mixer is not left to close the bytes' stream: it forgets to when they are too short for a header.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 0) : nullptr;
  if (stream) SDL_RWclose(stream);
  if (!chunk) {
    log().warn("sound \"" + clip.name() + "\" does not decode (" + Mix_GetError() + "): it stays silent");
    return false;
  }
  // The chunk holds its own decoded samples, so the encoded bytes may go when this function
  // returns.
  clip.samples_.reset(new SoundClip::Samples{chunk, secondsOf(*chunk)});
  return true;
}

Voice SoundSystem::start(const SoundClipRef& clip, float volume, bool loop, SoundMix mix) {
  if (!clip || !decode(*clip)) return {};
  float heard = volume * mixVolume(mix);
  trace().event("sound", {{"clip", clip->name()}, {"volume", heard}});
  // The end is set on the game clock even if no channel is found below: a 1.5 s clip started at 10
  // counts as sounding until 11.5, heard or not.
  Voice voice{-1, clip, runtime_.clock().time() + clip->samples_->seconds, loop, mix};
  // A free channel, so that its volume is set before the first sample plays; none free: this one is dropped.
  voice.channel = Mix_GroupAvailable(-1);
  if (voice.channel < 0) return voice;
  Mix_Volume(voice.channel, mixerVolume(heard));
  voice.channel = Mix_PlayChannel(voice.channel, clip->samples_->chunk, loop ? -1 : 0);
  // The player's volume is stored without the mix's, so that mixVolumesChanged() can multiply it
  // by a new mix volume.
  if (voice.channel >= 0 && voice.channel < kChannels)
    channels_[static_cast<std::size_t>(voice.channel)] = {clip->samples_->chunk, volume, mix};
  return voice;
}

bool SoundSystem::sounding(const Voice& voice) const {
  // A loop has no end here, and halting does not alter the answer: whoever halts a voice must also
  // drop it.
  return voice.clip && voice.clip->samples_ && (voice.loop || runtime_.clock().time() < voice.endsAt);
}

void SoundSystem::setVolume(const Voice& voice, float volume) {
  if (!sounding(voice) || !stillOurs(voice, voice.clip->samples_->chunk)) return;
  Mix_Volume(voice.channel, mixerVolume(volume * mixVolume(voice.mix)));
  if (voice.channel < kChannels) channels_[static_cast<std::size_t>(voice.channel)].volume = volume;
}

float SoundSystem::heardVolume(const Voice& voice) const {
  if (!sounding(voice) || !stillOurs(voice, voice.clip->samples_->chunk)) return 0;
  // Passing -1 reads the volume without changing it. It comes back in steps of 1/128: 0.3 was set
  // as 38 and reads as about 0.297.
  return static_cast<float>(Mix_Volume(voice.channel, -1)) / MIX_MAX_VOLUME;
}

void SoundSystem::mixVolumesChanged() {
  if (!mixerOpen_) return;
  for (int channel = 0; channel < kChannels; ++channel) {
    const ChannelUse& use = channels_[static_cast<std::size_t>(channel)];
    // An entry outlives its sound, so the channel is checked before its volume is touched. A
    // player at 0.5 whose mix drops to 0.5 ends at 32 of 128.
    if (use.chunk && Mix_GetChunk(channel) == use.chunk && Mix_Playing(channel))
      Mix_Volume(channel, mixerVolume(use.volume * mixVolume(use.mix)));
  }
}

void SoundSystem::halt(const Voice& voice) {
  if (sounding(voice) && stillOurs(voice, voice.clip->samples_->chunk)) Mix_HaltChannel(voice.channel);
}

int SoundSystem::channelsSounding() const { return mixerOpen_ ? Mix_Playing(-1) : 0; }

void SoundSystem::advance(Object& scene, double /*dt*/) {
  if (scene.id() == sceneSeen_) return;
  sceneSeen_ = scene.id();
  // A use count of 1 means that only this map holds the clip; a Voice kept by a player counts as a
  // holder.
  std::erase_if(clips_,
                [this](const auto& entry) { return entry.second.use_count() == 1 && !soundingNow(*entry.second); });
}

// Freeing a chunk halts the channels that play it: a word started on the screen before plays out.
bool SoundSystem::soundingNow(const SoundClip& clip) const {
  if (!clip.samples_ || !mixerOpen_) return false;
  for (int channel = 0; channel < kChannels; ++channel)
    if (Mix_Playing(channel) && Mix_GetChunk(channel) == clip.samples_->chunk) return true;
  return false;
}

SoundPlayer::~SoundPlayer() {
  // Music and other loops end with their player; a pop or a word that was started plays out.
  if (SoundSystem* system = SoundSystem::current(); system && main_.loop) system->halt(main_);
}

void SoundPlayer::setVolume(float volume) {
  volume_ = volume;
  // Only the sound from play() follows; one-shots keep the volume they started with.
  if (SoundSystem* system = SoundSystem::current()) system->setVolume(main_, volume_);
}

void SoundPlayer::play() {
  SoundSystem* system = SoundSystem::current();
  if (!system) return;
  // Halted before main_ is overwritten, since main_ is the only handle to the old sound.
  system->halt(main_);
  main_ = system->start(clip, volume_, loop, mix);
}

void SoundPlayer::playOneShot(const SoundClipRef& oneShot, float volumeScale) {
  SoundSystem* system = SoundSystem::current();
  if (!system) return;
  // Ended voices are dropped here, which keeps the list short and releases their clips for the
  // system to let go.
  std::erase_if(oneShots_, [&](const Voice& v) { return !system->sounding(v); });
  Voice voice = system->start(oneShot, volume_ * volumeScale, false, mix);
  if (voice.clip) oneShots_.push_back(std::move(voice));
}

void SoundPlayer::stop() {
  SoundSystem* system = SoundSystem::current();
  if (system) {
    system->halt(main_);
    for (const Voice& v : oneShots_) system->halt(v);
  }
  // Cleared because sounding() goes by the clock: a halted voice left here would still make
  // isPlaying() true.
  main_ = {};
  oneShots_.clear();
}

bool SoundPlayer::isPlaying() const {
  SoundSystem* system = SoundSystem::current();
  if (!system) return false;
  return system->sounding(main_) ||
         std::any_of(oneShots_.begin(), oneShots_.end(), [&](const Voice& v) { return system->sounding(v); });
}

void SoundPlayer::onLoad() {
  if (playOnLoad) play();
}

// The mix is not a layout field; code sets it, before the sound starts.
void SoundPlayer::describe(Members& m) {
  m.field("clip", clip);
  m.field("loop", loop);
  m.field("volume", volume_);
  m.field("playOnLoad", playOnLoad);
}

// An added player starts with no clip, at volume 1, in the effects mix.
SoundPlayer& soundPlayerOf(Object& object) {
  if (auto* player = object.get<SoundPlayer>()) return *player;
  auto& added = object.add<SoundPlayer>();
  added.setTypeName("SoundPlayer");
  return added;
}

}  // namespace engine
