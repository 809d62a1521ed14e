#include "engine/core/json_record.h"

namespace engine {

nlohmann::json parseJsonDocument(std::string_view text) {
  // The parser builds its tree without recursion, but a tree nested without bound would still cost
  // memory and every later reader its stack; stop at the first level too deep.
  const auto refuseDeepNesting = [](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonDepth) {
      throw JsonRecordError("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), refuseDeepNesting);
  } catch (const nlohmann::json::exception& failure) {
    throw JsonRecordError(failure.what());
  }
}

namespace json_record_detail {

std::string Path::text() const {
  std::vector<const Path*> steps;
  for (const Path* step = this; step->parent; step = step->parent) steps.push_back(step);
  if (steps.empty()) return "the document";
  std::string out;
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    if ((*step)->member) {
      if (!out.empty()) out += '.';
      out += (*step)->member;
    } else {
      out += "[" + std::to_string((*step)->index) + "]";
    }
  }
  return out;
}

}  // namespace json_record_detail
}  // namespace engine
