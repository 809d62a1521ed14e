#include "content/media_prefetch.h"

#include "content/game_session.h"
#include "content/media_cache.h"
#include "engine/io/files.h"
#include "engine/scene/resources.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <tuple>

namespace content {
namespace {

// Shipped, whether here or held back by the platform until a screen asks for it: the media server has
// neither.
bool shipped(const NamedMedia& media) {
  const engine::Resources& resources = engine::runtime().resources();
  auto shippedAs = [&](std::initializer_list<const char*> kinds) {
    return resources.find(media.resource, kinds) || resources.findHeldBack(media.resource, kinds);
  };
  return media.picture ? shippedAs({".png", ".svg"}) : shippedAs({".ogg", ".wav"});
}

// Shipped, already in the media folder (a screen may have fetched it since it was queued), or never to be
// fetched: the content checker reports such names.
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
  const std::shared_ptr<const Languages>& catalogue = session().catalogue();
  if (catalogue && catalogue != queuedFor_ && engine::runtime().app().networkReachable()) {
    queuedFor_ = catalogue;
    queueMediaOf(session().everyLanguage(), session().place().language);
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
  std::vector<NamedMedia> named = namedMedia(languages);
  auto first = [firstLanguage](const NamedMedia& media) { return static_cast<int>(media.language) == firstLanguage; };
  // The chosen language's pictures, then every other picture, then the sounds, the chosen language's first.
  std::stable_sort(named.begin(), named.end(), [&](const NamedMedia& a, const NamedMedia& b) {
    return std::make_tuple(!a.picture, !first(a)) < std::make_tuple(!b.picture, !first(b));
  });
  queue_.clear();
  std::set<std::string> queued;
  for (NamedMedia& media : named)
    if (queued.insert(media.fileName).second) queue_.push_back(std::move(media));
}

void MediaPrefetch::startFetches() {
  for (std::size_t looked = 0; looked < kLooksAFrame && fetching_.size() < kAtOnce && !queue_.empty(); ++looked) {
    NamedMedia next = std::move(queue_.front());
    queue_.pop_front();
    if (nothingToFetch(next)) continue;
    Fetch& fetch = fetching_.emplace_back(Fetch{{}, fetchIntoCache(std::move(next))});
    fetch.state.clock = &engine::runtime().clock();
    fetch.sequence.begin(fetch.state);
  }
}

}  // namespace content
