/*
 * Gives readers access to a JSON value owned elsewhere, wrapping each element in a new LayoutValue
 * that points into the same document.
 */
#include "engine/scene/layout_value.h"

#include "engine/scene/member_error.h"

#include <nlohmann/json.hpp>

namespace engine {

LayoutValue LayoutValue::emptyList() {
  // Static because a LayoutValue keeps only a pointer, which would dangle after this call if the
  // array were a local.
  static const nlohmann::json empty = nlohmann::json::array();
  return LayoutValue(empty);
}

bool LayoutValue::isList() const { return json_->is_array(); }

std::size_t LayoutValue::size() const { return json_->size(); }

LayoutValue LayoutValue::at(std::size_t index) const {
  // The message gives a length, not an index: at(0) on an empty list asks for at least 1.
  if (!isList() || index >= json_->size())
    throw MemberError("expected a list of at least " + std::to_string(index + 1));
  return LayoutValue((*json_)[index]);
}

bool LayoutValue::isRecord() const { return json_->is_object(); }

std::vector<std::pair<std::string, LayoutValue>> LayoutValue::members() const {
  std::vector<std::pair<std::string, LayoutValue>> all;
  for (const auto& [name, value] : json_->items()) all.emplace_back(name, LayoutValue(value));
  return all;
}

}  // namespace engine
