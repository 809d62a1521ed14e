// The update check's pieces that need no screen: the store each platform's build comes from, the market
// server's request for it, and what counts as a published version in the answer.
#include "content/update_check.h"
#include "content/server_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace content {
namespace {

// 2147483647 is the largest 32-bit int; one more gives nothing instead of wrapping round. Negative
// numbers pass here, unlike in the content version's answer, so a caller that cannot use them has
// to refuse them itself. A sign needs a digit right behind it, and blanks alone are no number.
TEST(DecimalNumber, TakesBlanksAroundAndOneSignButNothingElse) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"8", 8},
      {" 8 ", 8},
      {"\t+8\n", 8},
      {"-3", -3},
      {"  -0 ", 0},
      {"2147483647", 2147483647},
      {"+-8", std::nullopt},
      {"--8", std::nullopt},
      {"++8", std::nullopt},
      {"8 8", std::nullopt},
      {"8x", std::nullopt},
      {"0x8", std::nullopt},
      {"8.0", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"+", std::nullopt},
      {"2147483648", std::nullopt},
  };
  // The quotes make blanks and tabs visible in a failure's message.
  for (auto& [text, expected] : cases) EXPECT_EQ(decimalNumber(text), expected) << "\"" << text << "\"";
}

// The deployment's Android store counts on Android alone: with MakerStore set, iOS still gets the
// App Store and a desktop the product page. A web build has no store to be updated from.
TEST(UpdateCheck, EachPlatformsBuildComesFromItsStore) {
  struct Case {
    engine::Platform platform;
    AndroidStore androidStore;
    Store store;
  };
  const std::vector<Case> cases = {
      {engine::Platform::Desktop, AndroidStore::GooglePlay, Store::ProductPage},
      {engine::Platform::Desktop, AndroidStore::MakerStore, Store::ProductPage},  // never on a desktop
      {engine::Platform::Android, AndroidStore::GooglePlay, Store::GooglePlay},
      {engine::Platform::Android, AndroidStore::MakerStore, Store::MakerStore},
      {engine::Platform::Ios, AndroidStore::MakerStore, Store::AppStore},
      {engine::Platform::Web, AndroidStore::GooglePlay, Store::None},
  };
  for (const Case& c : cases) {
    // A new deployment for each case, so only its Android store differs from the defaults.
    Deployment deployment;
    deployment.androidStore = c.androidStore;
    EXPECT_EQ(storeOf(c.platform, deployment), c.store) << engine::platformName(c.platform);
  }
}

// The store decides just the last parameter; server, path and package are the same for each store
// listed. Of Build{7, 23, store}, the 23 becomes minsdk, while the build's own 7 is not sent at
// all.
TEST(UpdateCheck, TheMakersStoreSendsADeviceIdOfZeroAndTheOthersTheMinimumLevel) {
  Deployment deployment;
  // Written without a slash at the end, since the request's path brings its own.
  deployment.marketServerUrl = "https://market.example";
  deployment.packageName = "org.bubblequiz.game";
  const std::string base = "https://market.example/VESKO001_MarketServer_JSON/GetVersion?package=org.bubblequiz.game";
  const std::vector<std::pair<Store, std::string>> cases = {
      {Store::MakerStore, base + "&udid=0"},
      {Store::GooglePlay, base + "&minsdk=23"},
      {Store::AppStore, base + "&minsdk=23"},
      {Store::ProductPage, base + "&minsdk=23"},
  };
  for (auto& [store, url] : cases) EXPECT_EQ(versionRequestUrl(deployment, Build{7, 23, store}), url);
}

TEST(UpdateCheck, TheNewestVersionIsTheContentsInternalVersionAndNothingElse) {
  // The content is pasted in as raw JSON, so a case can put an object, null or a plain string
  // there.
  auto answer = [](const std::string& content) {
    return R"({"resultCode":"0","resultText":"OK","content":)" + content + "}";
  };
  // The version has to be text inside an object under "content", in an answer that is itself an
  // object. That text follows decimalNumber's rules, so " +8 " gives 8 and "8 beta" nothing. The
  // result code is not required: an answer without one still gives 8.
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {answer(R"({"versionInternal":"8","appMinSdk":"21","appPackageName":"x","versionPublic":"1.8"})"), 8},
      {answer(R"({"versionInternal":" +8 "})"), 8},
      {answer(R"({"versionInternal":"-2"})"), -2},
      {R"({"content":{"versionInternal":"8"},"extra":[1,2]})", 8},
      {answer(R"({"versionInternal":"8 beta"})"), std::nullopt},
      {answer(R"({"versionInternal":""})"), std::nullopt},
      {answer(R"({"versionInternal":8})"), std::nullopt},  // a number where the server writes text
      {answer(R"({"versionPublic":"1.8"})"), std::nullopt},
      {answer("null"), std::nullopt},
      {answer(R"("8")"), std::nullopt},
      {R"({"resultCode":"1","resultText":"unknown package"})", std::nullopt},
      {R"({"versionInternal":"8"})", std::nullopt},  // not inside "content"
      {R"([{"content":{"versionInternal":"8"}}])", std::nullopt},
      {"<html>Service Unavailable</html>", std::nullopt},
      {R"({"content":{"versionInternal":"8")", std::nullopt},
      {"", std::nullopt},
  };
  for (auto& [text, expected] : cases) {
    // A new string for each case, so a reason given for one answer cannot be taken for the next
    // one's.
    std::string why;
    EXPECT_EQ(newestVersionFromAnswer(text, &why), expected) << text;
    // Holds both ways: a refused answer must give a reason, and an accepted one must leave the
    // string empty.
    EXPECT_EQ(why.empty(), expected.has_value()) << text << ": " << why;
  }
}

}  // namespace
}  // namespace content
