// The wrong answers the local server gives in place of the real ones, so that the game can be seen to
// survive every way a server, a proxy or a captive portal can go wrong.
#pragma once

#include "options.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>

namespace server {

// Raised once when the server stops: delayed, dripping and held answers wait on it, so that a stop never
// sits out a delay or a hold.
class StopSignal {
 public:
  void raise();
  bool raised();
  // Waits the seconds, or less when the stop comes first; whether it came.
  bool waitFor(double seconds);
  void waitForStop();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

// Closes the request's connection before any byte of an answer is written.
void dropConnection(const httplib::Request& request);

// Turns the real answer, already in `response`, into the failure's.
void fail(const Fault& fault, const httplib::Request& request, httplib::Response& response, StopSignal& stop);

}  // namespace server
