// The content server's small answers as records, and every leniency the servers need: the odd forms
// that earlier versions of the game took are read here and nowhere else, so the rest of the game sees
// records, never text to scan. The language list is read with the catalogue (catalogue.h), through
// languageListInEarlierForm where it is not JSON as a whole.
#pragma once

#include "engine/core/json_record.h"

#include <optional>
#include <string>
#include <string_view>

namespace content {

// A 32-bit decimal integer with blanks around it and at most one sign ("8", " +8 ", "-3"); nothing for
// any other text. Servers write numbers so inside texts ("versionInternal") and in their version answer.
std::optional<int> decimalNumber(std::string_view text);

// The content server's version answer, as far as the game reads it.
struct ContentVersionAnswer {
  int currentVersion = 0;  // never negative: -1 stands for "no version known"
  static constexpr auto jsonFields =
      std::make_tuple(engine::member("currentVersion", &ContentVersionAnswer::currentVersion));
  friend bool operator==(const ContentVersionAnswer&, const ContentVersionAnswer&) = default;
};

// Reads a version answer: a JSON object whose member "currentVersion" is a whole number from 0 on. An
// answer that is not such an object is read in the form earlier versions of the game read: the first
// "currentVersion" with its closing quote and a colon right after it, then a decimalNumber up to the
// first "}" (so `"currentVersion": +5 }` with anything around it). Nothing, with *why set, otherwise.
std::optional<ContentVersionAnswer> readContentVersionAnswer(std::string_view text, std::string* why = nullptr);

// A language-list answer that is not JSON as a whole, in the form earlier versions of the game read it:
// cut at the first "content", whatever stood before it skipped unread, with `{"languages` put in front, so
// that the rest reads as a catalogue document. Nothing when the answer never says "content".
std::optional<std::string> languageListInEarlierForm(std::string_view text);

}  // namespace content
