// Reads JSON into plain records by member name. A record lists its fields once:
//
//   struct SubCategory {
//     int id = 0;
//     std::string name;
//     static constexpr auto jsonFields = std::make_tuple(engine::member("id", &SubCategory::id),
//                                                        engine::member("name", &SubCategory::name));
//   };
//
// Members the record does not list are ignored wherever they stand; a listed member that the JSON lacks
// keeps the field's default; a member of the wrong type is an error naming its path
// ("languages[2].levels[0].name: expected a string"); null reads as an empty list. Fields may be int
// (32-bit, whole numbers only), double, bool, std::string, records and std::vector of any of these.
#pragma once

#include "engine/core/json_record_error.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

template <class Record, class Field>
struct JsonMember {
  const char* name;
  Field Record::*field;
};

template <class Record, class Field>
constexpr JsonMember<Record, Field> member(const char* name, Field Record::*field) {
  return {name, field};
}

template <class T>
concept JsonRecord = requires {
  T::jsonFields;
};

// Documents nested deeper than this are refused while parsing, before they can cost stack or memory.
inline constexpr int kMaxJsonDepth = 64;

// Parses text as JSON, refusing nesting beyond kMaxJsonDepth. Throws JsonRecordError.
nlohmann::json parseJsonDocument(std::string_view text);

namespace json_record_detail {

// Where a value stands in the document; turned into text only for an error.
struct Path {
  const Path* parent = nullptr;
  const char* member = nullptr;  // null for a list entry
  std::size_t index = 0;

  std::string text() const;
};

[[noreturn]] inline void fail(const Path& path, const std::string& what) {
  throw JsonRecordError(path.text() + ": " + what);
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

inline int readInt(const nlohmann::json& value, const Path& path) {
  if (!value.is_number()) fail(path, "expected an integer");
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(highest))
      return static_cast<int>(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
    if (std::in_range<int>(number)) return static_cast<int>(number);
  } else {
    const double number = value.get<double>();
    if (number == std::trunc(number) && number >= lowest && number <= highest) return static_cast<int>(number);
  }
  fail(path, "expected a 32-bit integer, got " + value.dump());
}

template <class T>
void readValue(const nlohmann::json& value, T& out, const Path& path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) fail(path, "expected true or false");
    out = value.get<bool>();
  } else if constexpr (std::is_same_v<T, int>) {
    out = readInt(value, path);
  } else if constexpr (std::is_same_v<T, double>) {
    if (!value.is_number()) fail(path, "expected a number");
    out = value.get<double>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) fail(path, "expected a string");
    out = value.get_ref<const std::string&>();
  } else if constexpr (IsVector<T>::value) {
    out.clear();
    if (value.is_null()) return;
    if (!value.is_array()) fail(path, "expected a list");
    out.resize(value.size());
    for (std::size_t i = 0; i < out.size(); ++i) readValue(value[i], out[i], Path{&path, nullptr, i});
  } else {
    static_assert(JsonRecord<T>, "a JSON field must be int, double, bool, std::string, a record or a vector");
    if (!value.is_object()) fail(path, "expected an object");
    std::apply(
        [&](const auto&... members) {
          (
              [&](const auto& member) {
                const auto found = value.find(member.name);
                if (found != value.end()) readValue(*found, out.*(member.field), Path{&path, member.name});
              }(members),
              ...);
        },
        T::jsonFields);
  }
}

}  // namespace json_record_detail

// Throws JsonRecordError naming the member path of the first problem.
template <JsonRecord T>
T readRecord(const nlohmann::json& value) {
  T record{};
  json_record_detail::readValue(value, record, json_record_detail::Path{});
  return record;
}

// Nothing when the text is not JSON or does not fit the record; then *error, if given, says why.
template <JsonRecord T>
std::optional<T> parseRecord(std::string_view text, std::string* error = nullptr) {
  try {
    return readRecord<T>(parseJsonDocument(text));
  } catch (const JsonRecordError& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

}  // namespace engine
