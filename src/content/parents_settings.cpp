/*
 * Keeps two volumes and two switches in the settings as whole numbers: a volume as a percent from
 * 0 to 100, a switch as 0 or 1. Callers set and read volumes in steps, while the sound system asks
 * for fractions through the callback that tieMixVolumesToSettings installs. The setters only
 * store, so mixVolumesChanged has to follow for sound that is already playing.
 */
#include "content/parents_settings.h"

#include "content/stored_keys.h"
#include "engine/core/log.h"
#include "engine/media/sound.h"

#include <algorithm>

namespace content {
namespace {

constexpr int kFullPercent = 100;
// 25 with four steps. kVolumeSteps has to divide 100 evenly, or the top step would store less than
// full.
constexpr int kPercentPerStep = kFullPercent / kVolumeSteps;

// The corner tells of a stored value it cannot show as it is; the sounds, read many times a second, do not.
enum class Oddity { Logged, Quiet };

int storedPercent(const engine::Settings& settings, const std::string& key, Oddity oddity = Oddity::Logged) {
  auto value = storedInt(settings, key, kFullPercent);
  int held = value ? std::clamp(*value, 0, kFullPercent) : kFullPercent;
  // An empty value compares unequal to any int, so one that is not a number is logged here too.
  if (oddity == Oddity::Logged && value != held)
    engine::log().warn("stored " + key + " is " + (value ? "out of bounds" : "not a number") + "; read as " +
                       std::to_string(held));
  return held;
}

// A percent between two steps (an older or hand-edited value) shows as the nearer step.
int stepOf(int percent) { return (percent + kPercentPerStep / 2) / kPercentPerStep; }

void storeStep(engine::Settings& settings, const std::string& key, int step) {
  settings.setInt(key, std::clamp(step, 0, kVolumeSteps) * kPercentPerStep);
}

float volumeOf(const engine::Settings& settings, const std::string& key) {
  // The cast comes before the division: in whole numbers every volume below 100 would come out as
  // 0.
  return static_cast<float>(storedPercent(settings, key, Oddity::Quiet)) / kFullPercent;
}

// A switch is 1 or 0, on when absent.
bool switchOn(const engine::Settings& settings, const std::string& key) {
  auto value = storedInt(settings, key, 1);
  if (value != 0 && value != 1) {
    engine::log().warn("stored " + key + " is neither 0 nor 1; read as on");
    return true;
  }
  return *value == 1;
}

void storeSwitch(engine::Settings& settings, const std::string& key, bool on) { settings.setInt(key, on ? 1 : 0); }

}  // namespace

// A stored 60 shows as step 2, from (60 + 12) / 25, yet plays at 0.6 until a step is set.
int musicVolumeStep(const engine::Settings& settings) { return stepOf(storedPercent(settings, keys::kMusicVolume)); }
int soundVolumeStep(const engine::Settings& settings) { return stepOf(storedPercent(settings, keys::kSoundVolume)); }
void setMusicVolumeStep(engine::Settings& settings, int step) { storeStep(settings, keys::kMusicVolume, step); }
void setSoundVolumeStep(engine::Settings& settings, int step) { storeStep(settings, keys::kSoundVolume, step); }

bool wordAgainOn(const engine::Settings& settings) { return switchOn(settings, keys::kWordAgain); }
void setWordAgain(engine::Settings& settings, bool on) { storeSwitch(settings, keys::kWordAgain, on); }
bool showRightAnswerOn(const engine::Settings& settings) { return switchOn(settings, keys::kShowRightAnswer); }
void setShowRightAnswer(engine::Settings& settings, bool on) { storeSwitch(settings, keys::kShowRightAnswer, on); }

void tieMixVolumesToSettings(engine::Runtime& runtime) {
  auto* sound = runtime.system<engine::SoundSystem>();
  if (!sound) return;
  engine::Settings& settings = runtime.settings();
  // The settings are captured by reference and read at each call, so they must outlive the sound
  // system's use of this callback.
  sound->setMixVolumes([&settings](engine::SoundMix mix) {
    return volumeOf(settings, mix == engine::SoundMix::Music ? keys::kMusicVolume : keys::kSoundVolume);
  });
}

void mixVolumesChanged() {
  if (auto* sound = engine::runtime().system<engine::SoundSystem>()) sound->mixVolumesChanged();
}

}  // namespace content
