// Fetching the catalogue's media in the background. Once a catalogue has been loaded while the network is
// reachable, every picture and sound it names that the game does not ship and the media folder does not
// hold yet is fetched through the media cache, a few at a time, so that a later start without a network
// has them all. The chosen language's come first, pictures before sounds. Nothing waits for it: the web
// never blocks a frame, and the screens' own requests run beside these.
//
// It is a system, not a screen's sequence, because it goes on across scenes for as long as the run lasts.
#pragma once

#include "content/catalogue.h"
#include "content/content_rules.h"
#include "engine/core/sequence.h"
#include "engine/scene/runtime.h"

#include <deque>
#include <list>
#include <memory>

namespace content {

class MediaPrefetch : public engine::System {
 public:
  // Enough to keep a slow server busy, few enough to leave the screens' own requests room.
  static constexpr std::size_t kAtOnce = 2;
  // Most of what a catalogue names is shipped or cached already; finding that out costs a few file system
  // lookups per entry, so a frame looks at this many entries at most.
  static constexpr std::size_t kLooksAFrame = 24;

  void advance(engine::Object& scene, double dt) override;

  // Entries still to look at, and files being fetched.
  std::size_t waiting() const { return queue_.size() + fetching_.size(); }

 private:
  struct Fetch {
    engine::SequenceRun state;
    engine::Sequence sequence;
  };

  void queueMediaOf(const Languages& languages, int firstLanguage);
  void startFetches();

  std::shared_ptr<const Languages> queuedFor_;
  std::deque<NamedMedia> queue_;
  std::list<Fetch> fetching_;
};

}  // namespace content
