// The machine-readable trace of a run (--trace): one JSON object a line on standard output, so that
// tests and tools can follow scene loads, sounds, requests and stored settings.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <ostream>
#include <string>

namespace engine {

class Trace {
 public:
  using TimeSource = std::function<double()>;

  // Nothing is written until a stream is set.
  void setOutput(std::ostream* out) { out_ = out; }
  void setTimeSource(TimeSource now) { now_ = std::move(now); }
  bool enabled() const { return out_ != nullptr; }

  // Writes {"event":NAME, ...fields, "t":now}.
  void event(const std::string& name, nlohmann::ordered_json fields = nlohmann::ordered_json::object());

 private:
  std::ostream* out_ = nullptr;
  TimeSource now_;
};

// The process's trace; every engine service writes to it.
Trace& trace();

}  // namespace engine
