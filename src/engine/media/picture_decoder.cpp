#include "engine/media/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>

namespace engine {
namespace {

bool same(const PictureDecoder::Job& a, const PictureDecoder::Job& b) {
  return a.picture == b.picture && a.width == b.width && a.height == b.height;
}

// Enough to decode a scene's pictures side by side, and never the whole machine. A build without threads
// (the browser's) has none: the main thread decodes.
unsigned workerCount() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 0;
#else
  return std::clamp(std::thread::hardware_concurrency(), 2u, 5u) - 1;
#endif
}

// Without workers, how long one frame spends decoding before it draws with what it has.
constexpr std::chrono::milliseconds kFrameDecodingBudget{8};

}  // namespace

PictureDecoder::PictureDecoder(std::uint32_t pixelFormat) : pixelFormat_(pixelFormat) {
  // SDL_image starts its decoders on first use, counting without a lock: they are started here, before any
  // worker can race to it.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
  for (unsigned i = 0; i < workerCount(); ++i) workers_.emplace_back([this] { work(); });
}

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

bool PictureDecoder::known(const Job& job) const {
  auto isIt = [&](const Job& other) { return same(job, other); };
  return std::any_of(decoding_.begin(), decoding_.end(), isIt) ||
         std::any_of(done_.begin(), done_.end(), [&](const Result& r) { return same(job, r.job); });
}

void PictureDecoder::want(std::vector<Job> jobs) {
  std::lock_guard lock(mutex_);
  waiting_.clear();
  for (Job& job : jobs)
    if (!known(job) && std::none_of(waiting_.begin(), waiting_.end(), [&](const Job& w) { return same(job, w); }))
      waiting_.push_back(std::move(job));
  // Most frames want nothing new: the workers sleep on.
  if (!waiting_.empty()) changed_.notify_all();
}

std::vector<PictureDecoder::Result> PictureDecoder::finished() {
  if (workers_.empty()) decodeHere(kFrameDecodingBudget);
  std::lock_guard lock(mutex_);
  return std::exchange(done_, {});
}

void PictureDecoder::waitForAll() {
  if (workers_.empty()) return decodeHere(std::chrono::hours(1));
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.empty() && decoding_.empty(); });
}

void PictureDecoder::decodeHere(std::chrono::steady_clock::duration budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  while (!waiting_.empty() && std::chrono::steady_clock::now() < until) {
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    done_.push_back(decode(job));
  }
}

void PictureDecoder::work() {
  // SDL keeps an error message for each thread that had one, and frees it only for threads it made itself.
  struct ReleaseSdlThreadData {
    ~ReleaseSdlThreadData() { SDL_TLSCleanup(); }
  } release;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    decoding_.push_back(job);
    lock.unlock();
    Result result = decode(job);
    lock.lock();
    std::erase_if(decoding_, [&](const Job& j) { return same(j, job); });
    done_.push_back(std::move(result));
    changed_.notify_all();
  }
}

PictureDecoder::Result PictureDecoder::decode(const Job& job) const {
  Pixels pixels = job.picture->pixelsAt(job.width, job.height);
  Result result{job, pixels.width, pixels.height, {}, true};
  if (pixels.empty()) return result;
  for (std::size_t i = 3; i < pixels.rgba.size() && result.opaque; i += 4) result.opaque = pixels.rgba[i] == 255;
  if (pixelFormat_ == SDL_PIXELFORMAT_RGBA32) {
    result.bytes = std::move(pixels.rgba);
    return result;
  }
  int pitch = pixels.width * 4;
  result.bytes.resize(pixels.rgba.size());
  SDL_ConvertPixels(pixels.width, pixels.height, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), pitch, pixelFormat_,
                    result.bytes.data(), pitch);
  return result;
}

}  // namespace engine
