#include "content/media_prefetch.h"

#include "content/game_session.h"
#include "content/media_cache.h"
#include "engine/files.h"
#include "engine/resources.h"

#include <algorithm>
#include <set>

namespace content {
namespace {

bool shipped(const NamedMedia& media) {
  const engine::Resources& resources = engine::runtime().resources();
  return media.picture ? resources.find(media.resource, {".png", ".svg"}).has_value()
                       : resources.find(media.resource, {".ogg", ".wav"}).has_value();
}

// Already in the media folder, or never to be fetched: the content checker reports such names.
bool nothingToFetch(const NamedMedia& media) {
  return !isCacheableName(media.fileName) || engine::Files::exists(cachePath(media.fileName)) || shipped(media);
}

// The result is not wanted: what a fetch leaves is the file in the media folder.
engine::Sequence fetchIntoCache(NamedMedia media) {
  if (media.picture)
    co_await mediaPicture(media.fileName);
  else
    co_await mediaSound(media.fileName);
}

}  // namespace

void MediaPrefetch::advance(engine::Object&, double) {
  const std::shared_ptr<const Languages>& catalogue = session().catalogue;
  if (catalogue && catalogue != queuedFor_ && engine::runtime().app().networkReachable()) {
    queuedFor_ = catalogue;
    queueMediaOf(*catalogue, session().languageIndex);
  }
  // One fetch goes on a frame: what comes next for it is checking that its file decodes, which the frame
  // pays for.
  for (Fetch& fetch : fetching_)
    if (!fetch.state.finished && fetch.state.due()) {
      fetch.state.resume();
      break;
    }
  fetching_.remove_if([](const Fetch& fetch) { return fetch.state.finished; });
  startFetches();
}

void MediaPrefetch::queueMediaOf(const Languages& languages, int firstLanguage) {
  queue_.clear();
  std::vector<std::size_t> order(languages.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return static_cast<int>(i) == firstLanguage; });
  std::set<std::string> queued;
  std::deque<NamedMedia> sounds;
  for (std::size_t i : order) {
    std::deque<NamedMedia> pictures;
    for (NamedMedia& media : namedMedia({languages[i]})) {
      if (nothingToFetch(media) || !queued.insert(media.fileName).second) continue;
      (media.picture ? pictures : sounds).push_back(std::move(media));
    }
    queue_.insert(queue_.end(), pictures.begin(), pictures.end());
  }
  queue_.insert(queue_.end(), sounds.begin(), sounds.end());
}

void MediaPrefetch::startFetches() {
  while (fetching_.size() < kAtOnce && !queue_.empty()) {
    NamedMedia next = std::move(queue_.front());
    queue_.pop_front();
    // A screen may have fetched it since it was queued.
    if (engine::Files::exists(cachePath(next.fileName))) continue;
    Fetch& fetch = fetching_.emplace_back(Fetch{{}, fetchIntoCache(std::move(next))});
    fetch.state.clock = &engine::runtime().clock();
    fetch.sequence.begin(fetch.state);
  }
}

}  // namespace content
