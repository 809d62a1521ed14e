#include "engine/core/trace.h"

namespace engine {

void Trace::event(const std::string& name, nlohmann::ordered_json fields) {
  if (!out_) return;
  // "event" first and "t" last, as people read the lines.
  nlohmann::ordered_json line = {{"event", name}};
  for (auto& [key, value] : fields.items()) line[key] = value;
  line["t"] = now_ ? now_() : 0.0;
  *out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  out_->flush();
}

Trace& trace() {
  static Trace instance;
  return instance;
}

}  // namespace engine
