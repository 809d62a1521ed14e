// The content server's version answers, odd ones too: each gives its record, or fails saying why.
#include "content/server_answers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace content {
namespace {

TEST(ContentVersionAnswer, OddAnswersGiveTheirRecordOrSayWhyNot) {
  struct Case {
    std::string answer;
    std::optional<ContentVersionAnswer> record;
    std::string why;  // a part of the reason given when there is no record
  };
  const std::vector<Case> cases = {
      // The servers' own forms.
      {R"({"resultCode":"0","resultText":"OK","currentVersion":12})", ContentVersionAnswer{12}, ""},
      {R"({"resultCode":"0","resultText":"OK","currentVersion": 12 })", ContentVersionAnswer{12}, ""},
      // JSON in any order and spacing.
      {R"({"currentVersion" : 7, "resultText":"OK"})", ContentVersionAnswer{7}, ""},
      {"{\n  \"currentVersion\":\t3\n}\n", ContentVersionAnswer{3}, ""},
      {R"({"currentVersion":2147483647})", ContentVersionAnswer{2147483647}, ""},
      // Text that is not JSON, in the form earlier versions took.
      {R"({"currentVersion":+4})", ContentVersionAnswer{4}, ""},
      {R"({"currentVersion":05})", ContentVersionAnswer{5}, ""},
      {R"({"currentVersion":6}<!-- served by -->)", ContentVersionAnswer{6}, ""},
      {R"(version: {"currentVersion":8})", ContentVersionAnswer{8}, ""},
      {R"({"data":{"currentVersion":9},"resultText":"OK"})", ContentVersionAnswer{9}, ""},
      // Failures.
      {R"({"currentVersion":-3})", std::nullopt, "negative"},
      {R"(x "currentVersion":-3 })", std::nullopt, "negative"},
      {R"({"currentVersion":"12"})", std::nullopt, "currentVersion: expected an integer"},
      {R"({"currentVersion":12.5})", std::nullopt, "currentVersion: expected a 32-bit integer"},
      {R"({"currentVersion":99999999999})", std::nullopt, "currentVersion: expected a 32-bit integer"},
      {R"({"currentVersion":null})", std::nullopt, "currentVersion: expected an integer"},
      {R"({"version":12})", std::nullopt, "no \"currentVersion\""},
      {R"([12])", std::nullopt, "no \"currentVersion\""},
      {R"({"currentVersion":12)", std::nullopt, "parse error"},
      {R"({"currentVersion":1 2})", std::nullopt, "parse error"},
      {"currentVersion", std::nullopt, "parse error"},
      {"", std::nullopt, "parse error"},
  };
  for (const Case& c : cases) {
    std::string why;
    const std::optional<ContentVersionAnswer> read = readContentVersionAnswer(c.answer, &why);
    EXPECT_EQ(read, c.record) << c.answer;
    if (!c.record) {
      EXPECT_NE(why.find(c.why), std::string::npos) << c.answer << " gave: " << why;
    }
  }
}

}  // namespace
}  // namespace content
