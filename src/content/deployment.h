// The deployment settings: where the servers are and which store pages and packages belong to this build.
// The defaults ship with the game (assets/deployment.json); --config overrides them key by key.
#pragma once

#include <cstddef>
#include <string>

namespace content {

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
  double requestTimeoutSeconds = 10;
  std::size_t maxAnswerBytes = 32u << 20;
};

}  // namespace content
