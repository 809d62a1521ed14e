// A value of a layout as the readers of fields and of operation arguments see it. The JSON library stays
// behind it, known only to the engine's own readers, so that a behaviour's header does not bring it in.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class LayoutValue {
 public:
  // The engine's readers make one from the layout's JSON; it refers to that value, which must outlive it.
  LayoutValue(const nlohmann::json& json) : json_(&json) {}  // NOLINT(google-explicit-constructor)
  // An empty list: the arguments of a call that gives none.
  static LayoutValue emptyList();

  bool isList() const;
  std::size_t size() const;
  // Throws MemberError past the end of the list.
  LayoutValue at(std::size_t index) const;
  bool isRecord() const;
  // A record's members in the layout's order.
  std::vector<std::pair<std::string, LayoutValue>> members() const;

  const nlohmann::json& json() const { return *json_; }

 private:
  const nlohmann::json* json_;
};

}  // namespace engine
