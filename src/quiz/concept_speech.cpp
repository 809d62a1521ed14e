#include "quiz/concept_speech.h"

#include "content/media_cache.h"
#include "engine/sound.h"

namespace quiz {

void ConceptSpeech::open(const content::Concept* asked) {
  open_ = ready_ = true;
  replay(asked);
}

void ConceptSpeech::replay(const content::Concept* asked) {
  if (!ready_ || !open_) return;
  ready_ = false;
  owner_.start(speak(asked ? std::optional(*asked) : std::nullopt));
}

engine::Sequence ConceptSpeech::speak(std::optional<content::Concept> asked) {
  if (asked)
    if (engine::SoundClipRef clip = co_await content::conceptSpeech(*asked))
      engine::soundPlayerOf(owner_.object()).playOneShot(clip);
  co_await engine::wait(1);
  ready_ = true;
}

}  // namespace quiz
