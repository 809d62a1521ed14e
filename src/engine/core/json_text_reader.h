// Reads JSON text straight into the records of json_record.h, without building a tree first, and can check
// a value against its record without keeping anything of it. For large documents of which only a part is
// wanted: the catalogue keeps one language's levels and only checks the others'.
//
// It refuses what parseRecord refuses (text that is not JSON, ill-formed UTF-8, a number beyond a double's
// range, nesting beyond kMaxJsonDepth, a member of the wrong type, an int that is not a 32-bit whole
// number) and names the member path the same way. Text that is not JSON throws JsonSyntaxError. One
// difference: a member given twice must have the right type each time (a tree keeps only the last).
#pragma once

#include "engine/core/json_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct JsonSyntaxError : JsonRecordError {
  using JsonRecordError::JsonRecordError;
};

class JsonTextReader {
 public:
  using Path = json_record_detail::Path;

  explicit JsonTextReader(std::string_view text);

  // The next value, into `out`.
  template <class T>
  void read(T& out, const Path& path) {
    value<true>(&out, path);
  }
  // The next value, checked as `read` would read it into a T, and not kept.
  template <class T>
  void check(const Path& path) {
    value<false, T>(nullptr, path);
  }
  // The next value, whatever it is, checked as JSON only.
  void skip();

  // The next value as an object: onMember(key) is called for each member and must take its value (with
  // read, check, skip or member). The key is valid only during the call.
  template <class OnMember>
  void object(const Path& path, OnMember&& onMember);
  // The next value as a list (null is an empty one): onEntry(index, path) must take each entry.
  template <class OnEntry>
  void list(const Path& path, OnEntry&& onEntry);
  // The value of member `key` of a record: read into its field when the record lists it, else skipped.
  template <class Record>
  void member(Record& out, std::string_view key, const Path& recordPath);

  // Whether the next value is an object.
  bool atObject();
  // Nothing but blanks may follow.
  void finish();

 private:
  template <bool keep, class T>
  void value(T* out, const Path& path);
  template <bool keep, class Record>
  void record(Record* out, const Path& path);
  // Whether the record lists `key`; its value is taken when it does.
  template <bool keep, class Record>
  bool listedMember(Record* out, std::string_view key, const Path& recordPath);

  // The next string: a view of the text when it holds no escape, else decoded into scratch_ (so valid
  // until the next string).
  std::string_view string();
  // At a backslash in a string: the escape, decoded onto scratch_.
  void escape();
  std::uint32_t hexQuad();
  // The number at the reader's place, as written, and whether it has neither a fraction nor an exponent.
  struct Number {
    std::string_view text;
    bool whole;
  };
  Number number();
  double realOf(std::string_view token) const;
  int intOf(const Number& token, const Path& path) const;
  void literal(std::string_view word);
  // The next thing must begin a value: what does not is no JSON, whatever was expected.
  void startOfValue();
  void enter();
  void leave() { --depth_; }
  char peek();  // after blanks; 0 at the end
  void expect(char c);
  [[noreturn]] void syntaxError(const std::string& what) const;

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::string scratch_;
};

// Reads text as one record (see JsonTextReader). Nothing when it is not JSON or does not fit the record;
// then *error, if given, says why.
template <JsonRecord T>
std::optional<T> readRecordFromText(std::string_view text, std::string* error = nullptr) {
  try {
    JsonTextReader reader(text);
    T record{};
    reader.read(record, json_record_detail::Path{});
    reader.finish();
    return record;
  } catch (const JsonRecordError& failure) {
    if (error) *error = failure.what();
    return std::nullopt;
  }
}

// Whether the text is one JSON value.
bool isJsonText(std::string_view text);

template <class OnMember>
void JsonTextReader::object(const Path& path, OnMember&& onMember) {
  if (peek() != '{') json_record_detail::fail(path, "expected an object");
  enter();
  ++at_;
  if (peek() == '}') {
    ++at_;
    leave();
    return;
  }
  while (true) {
    if (peek() != '"') syntaxError("expected a member's name");
    std::string_view key = string();
    std::string ownKey;
    if (key.data() == scratch_.data()) key = ownKey = scratch_;  // the member's own strings reuse scratch_
    expect(':');
    onMember(key);
    const char next = peek();
    ++at_;
    if (next == '}') break;
    if (next != ',') syntaxError("expected , or } after a member");
  }
  leave();
}

template <class OnEntry>
void JsonTextReader::list(const Path& path, OnEntry&& onEntry) {
  const char first = peek();
  if (first == 'n') return literal("null");
  if (first != '[') json_record_detail::fail(path, "expected a list");
  enter();
  ++at_;
  if (peek() == ']') {
    ++at_;
    leave();
    return;
  }
  for (std::size_t index = 0;; ++index) {
    onEntry(index, Path{&path, nullptr, index});
    const char next = peek();
    ++at_;
    if (next == ']') break;
    if (next != ',') syntaxError("expected , or ] after a list entry");
  }
  leave();
}

template <class Record>
void JsonTextReader::member(Record& out, std::string_view key, const Path& recordPath) {
  if (!listedMember<true>(&out, key, recordPath)) skip();
}

template <bool keep, class Record>
bool JsonTextReader::listedMember(Record* out, std::string_view key, const Path& recordPath) {
  return std::apply(
      [&](const auto&... members) {
        return ([&](const auto& m) {
          if (key != m.name) return false;
          using Field = std::remove_reference_t<decltype(std::declval<Record&>().*(m.field))>;
          value<keep, Field>(keep ? &(out->*(m.field)) : nullptr, Path{&recordPath, m.name});
          return true;
        }(members) ||
                ...);
      },
      Record::jsonFields);
}

template <bool keep, class Record>
void JsonTextReader::record(Record* out, const Path& path) {
  object(path, [&](std::string_view key) {
    if (!listedMember<keep>(out, key, path)) skip();
  });
}

template <bool keep, class T>
void JsonTextReader::value(T* out, const Path& path) {
  using json_record_detail::fail;
  startOfValue();
  const char first = text_[at_];
  if constexpr (std::is_same_v<T, bool>) {
    if (first != 't' && first != 'f') fail(path, "expected true or false");
    literal(first == 't' ? "true" : "false");
    if constexpr (keep) *out = first == 't';
  } else if constexpr (std::is_same_v<T, int>) {
    if (first != '-' && (first < '0' || first > '9')) fail(path, "expected an integer");
    const int whole = intOf(number(), path);
    if constexpr (keep) *out = whole;
  } else if constexpr (std::is_same_v<T, double>) {
    if (first != '-' && (first < '0' || first > '9')) fail(path, "expected a number");
    const Number token = number();
    if constexpr (keep) *out = realOf(token.text);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (first != '"') fail(path, "expected a string");
    if constexpr (keep)
      *out = string();
    else
      string();
  } else if constexpr (json_record_detail::IsVector<T>::value) {
    using Entry = typename T::value_type;
    if constexpr (keep) out->clear();
    list(path, [&](std::size_t, const Path& entryPath) {
      if constexpr (keep)
        value<true>(&out->emplace_back(), entryPath);
      else
        value<false, Entry>(nullptr, entryPath);
    });
  } else {
    static_assert(JsonRecord<T>, "a JSON field must be int, double, bool, std::string, a record or a vector");
    record<keep>(out, path);
  }
}

}  // namespace engine
