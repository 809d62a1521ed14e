// The deployment settings: where the servers are and which store pages and packages belong to this build.
// The defaults ship with the game (assets/deployment.json); --config overrides them key by key.
#pragma once

#include <cstddef>
#include <string>

namespace content {

// The store an Android build is distributed through.
enum class AndroidStore { GooglePlay, MakerStore };

struct Deployment {
  std::string contentServerUrl;
  std::string mediaServerUrl;  // ends in "/mobileimages/"
  std::string marketServerUrl;
  std::string packageName;
  std::string storePackageName;
  std::string playStoreUrl;
  std::string appStoreUrl;
  std::string productUrl;
  std::string portalUrl;
  AndroidStore androidStore = AndroidStore::GooglePlay;
  int minimumSystemLevel = 0;  // the oldest system level the build runs on, sent with the update check
  double requestTimeoutSeconds = 10;
  std::size_t maxAnswerBytes = 32u << 20;
};

}  // namespace content
