/*
 * Builds the market server's version request from the deployment and the running build, reads the
 * number out of the answer, and opens the place where an update can be had. The store chosen by
 * storeOf steers both ends: which parameter the request carries and what openStore does. Comparing
 * the newest version with the build's own is left to the caller.
 */
#include "content/update_check.h"

#include "content/game_session.h"
#include "content/server_answers.h"
#include "engine/core/json_record.h"
#include "engine/core/log.h"
#include "engine/scene/runtime.h"

namespace content {
namespace {

constexpr const char* kMarketVersionPath = "/VESKO001_MarketServer_JSON/GetVersion";

// The market server's answer as far as the game reads it.
struct PublishedVersion {
  // A text, not a number, in the server's JSON; decimalNumber turns it into one.
  std::string versionInternal;
  static constexpr auto jsonFields =
      std::make_tuple(engine::member("versionInternal", &PublishedVersion::versionInternal));
};
struct MarketVersionAnswer {
  PublishedVersion content;
  static constexpr auto jsonFields = std::make_tuple(engine::member("content", &MarketVersionAnswer::content));
};

}  // namespace

Store storeOf(engine::Platform platform, const Deployment& deployment) {
  switch (platform) {
    case engine::Platform::Desktop:
      return Store::ProductPage;
    case engine::Platform::Android:
      return deployment.androidStore == AndroidStore::MakerStore ? Store::MakerStore : Store::GooglePlay;
    case engine::Platform::Ios:
      return Store::AppStore;
    case engine::Platform::Web:
      return Store::None;
  }
  return Store::None;
}

std::string versionRequestUrl(const Deployment& deployment, const Build& build) {
  std::string url = deployment.marketServerUrl + kMarketVersionPath + "?package=" + deployment.packageName;
  // Exactly one of the two parameters is added: "&udid=0" for the maker's store, otherwise for
  // example "&minsdk=21" for a minimum level of 21.
  if (build.store == Store::MakerStore) return url + "&udid=0";
  return url + "&minsdk=" + std::to_string(build.minimumSystemLevel);
}

// For {"content":{"versionInternal":" 8 "}} the result is 8, since blanks around the number are
// allowed. Each failure goes through fail, which records the reason only if the caller gave a
// place for it.
std::optional<int> newestVersionFromAnswer(std::string_view answer, std::string* why) {
  auto fail = [why](std::string reason) -> std::optional<int> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  MarketVersionAnswer read;
  try {
    nlohmann::json document = engine::parseJsonDocument(answer);
    // Told apart from a "content" without a version, so that the log says what the answer lacked.
    if (!document.is_object() || !document.contains("content")) return fail("no \"content\"");
    read = engine::readRecord<MarketVersionAnswer>(document);
  } catch (const engine::JsonRecordError& e) {
    return fail(e.what());
  }
  const std::string& published = read.content.versionInternal;
  auto number = decimalNumber(published);
  if (!number) return fail("\"versionInternal\" is not a whole number: \"" + published + "\"");
  return number;
}

// Both kinds of failure end as nothing, so a caller cannot tell an unreachable server from an
// unreadable answer; only the log can.
engine::SequenceOf<std::optional<int>> newestPublishedVersion() {
  const GameSession& game = session();
  std::string url = versionRequestUrl(game.deployment, game.build);
  auto request = engine::runtime().web().get(url);
  co_await engine::untilDone(*request);
  if (request->failed()) co_return std::nullopt;  // the web has said why
  std::string why;
  std::optional<int> newest = newestVersionFromAnswer(request->text(), &why);
  if (!newest) engine::log().warn("market version answer from " + url + " holds no version: " + why);
  co_return newest;
}

void openStore(Store store, const Deployment& deployment) {
  engine::App& app = engine::runtime().app();
  switch (store) {
    case Store::GooglePlay:
      return app.openUrl(deployment.playStoreUrl);
    case Store::AppStore:
      return app.openUrl(deployment.appStoreUrl);
    case Store::ProductPage:
      return app.openUrl(deployment.productUrl);
    case Store::MakerStore:
      // Starting another application can fail, for instance when it is not installed, and the only
      // trace is this warning.
      if (!app.launchPackage(deployment.storePackageName))
        engine::log().warn("the store application " + deployment.storePackageName + " could not be started");
      return;
    case Store::None:
      return;
  }
}

}  // namespace content
