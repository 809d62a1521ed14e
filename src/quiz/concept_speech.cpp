#include "quiz/concept_speech.h"

#include "content/media_cache.h"
#include "content/parents_settings.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"

namespace quiz {

void ConceptSpeech::hold() {
  open_ = ready_ = false;
  ++question_;
}

void ConceptSpeech::open(const content::Concept* asked) {
  open_ = ready_ = true;
  replay(asked);
  std::optional<content::Concept> word = asked ? std::optional(*asked) : std::nullopt;
  owner_.start(sayAgainWhileUnanswered(std::move(word), question_));
}

void ConceptSpeech::replay(const content::Concept* asked) {
  if (!ready_ || !open_) return;
  ready_ = false;
  lastSpoken_ = now();
  owner_.start(speak(asked ? std::optional(*asked) : std::nullopt));
}

engine::Sequence ConceptSpeech::speak(std::optional<content::Concept> asked) {
  if (asked)
    if (engine::SoundClipRef clip = co_await content::conceptSpeech(*asked)) {
      lastSpoken_ = now();
      engine::soundPlayerOf(owner_.object()).playOneShot(clip);
    }
  co_await engine::wait(1);
  ready_ = true;
}

engine::Sequence ConceptSpeech::sayAgainWhileUnanswered(std::optional<content::Concept> asked, int question) {
  auto over = [this, question] { return question != question_ || !open_; };
  for (int times = 0; times < kWordAgainTimes; ++times) {
    co_await engine::until([this, over] {
      // A covered game counts as just heard, so the word waits until the child is back.
      if (gameCovered_()) lastSpoken_ = now();
      return over() || now() + 1e-9 >= lastSpoken_ + kWordAgainSeconds;
    });
    if (over()) co_return;
    // The moment passes whether or not the word is said; the switch is read now, so that the corner's
    // change holds from the next repeat on.
    lastSpoken_ = now();
    if (content::wordAgainOn(engine::runtime().settings())) replay(asked ? &*asked : nullptr);
  }
}

void ConceptSpeech::sayOnceMore(const content::Concept& asked, double seconds) {
  owner_.start(sayLater(asked, seconds));
}

engine::Sequence ConceptSpeech::sayLater(content::Concept asked, double seconds) {
  co_await engine::wait(seconds);
  if (engine::SoundClipRef clip = co_await content::conceptSpeech(asked))
    engine::soundPlayerOf(owner_.object()).playOneShot(clip);
}

double ConceptSpeech::now() const { return engine::runtime().clock().time(); }

}  // namespace quiz
