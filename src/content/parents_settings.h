// What a parent sets in the parents' corner, kept in the stored settings: the music's volume, the volume of
// speech and effects, whether a question's word is said again while it waits for an answer, and whether a
// wrong answer is followed by the right picture and its word. Each is
// read where it is used, so a change holds from its next use on. A stored value that is not what it
// should be reads as the default or within bounds, with one line in the log.
#pragma once

#include "engine/io/settings.h"
#include "engine/scene/runtime.h"

namespace content {

// The volumes go in quarters: step 0 is silent, step 4 full (the default).
inline constexpr int kVolumeSteps = 4;

int musicVolumeStep(const engine::Settings& settings);
int soundVolumeStep(const engine::Settings& settings);
void setMusicVolumeStep(engine::Settings& settings, int step);
void setSoundVolumeStep(engine::Settings& settings, int step);
// The switches are on by default.
bool wordAgainOn(const engine::Settings& settings);
void setWordAgain(engine::Settings& settings, bool on);
bool showRightAnswerOn(const engine::Settings& settings);
void setShowRightAnswer(engine::Settings& settings, bool on);

// The runtime's sound plays its music and its effects at the stored volumes, read at every sound.
void tieMixVolumesToSettings(engine::Runtime& runtime);
// Tells what is playing that a volume changed.
void mixVolumesChanged();

}  // namespace content
