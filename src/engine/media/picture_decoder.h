// Decodes pictures on worker threads for the renderer, so that a frame does not wait for a picture unless
// it must: the renderer says each frame which pictures (at which sizes) it still lacks, and takes what has
// been decoded at the start of the next. A build without threads decodes a few milliseconds' worth at the
// start of each frame instead. Only the renderer includes this header.
#pragma once

#include "engine/media/picture.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class PictureDecoder {
 public:
  struct Job {
    PictureRef picture;
    int width = 0, height = 0;  // the size asked for (the pixels may come smaller, see Picture::pixelsAt)
  };
  struct Result {
    Job job;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;  // four a pixel, in the decoder's pixel format; none when it did not decode
    bool opaque = false;              // no pixel lets anything through
  };

  // Pixels come in this SDL pixel format, ready for a texture.
  explicit PictureDecoder(std::uint32_t pixelFormat);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // The pictures wanted now, most wanted first. Jobs not begun that are not among them are dropped: the
  // frame that asked for them has passed. Jobs being decoded or already done are not asked for again.
  void want(std::vector<Job> jobs);
  // What has been decoded since the last call.
  std::vector<Result> finished();
  // Returns once every wanted job is done.
  void waitForAll();

 private:
  void work();
  // Where there are no workers: decodes waiting jobs on the caller's thread for about this long.
  void decodeHere(std::chrono::steady_clock::duration budget);
  bool known(const Job& job) const;
  Result decode(const Job& job) const;

  std::uint32_t pixelFormat_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> waiting_;
  std::vector<Job> decoding_;
  std::vector<Result> done_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace engine
