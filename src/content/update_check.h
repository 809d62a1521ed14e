// The update check: which store this build comes from, asking the market server for the newest published
// version, and sending the child's family to the store for it. The level screen's update dialog uses it.
#pragma once

#include "content/deployment.h"
#include "engine/core/sequence.h"
#include "engine/io/app.h"

#include <optional>
#include <string>
#include <string_view>

namespace content {

// Where this build is distributed, and so where its updates come from.
enum class Store { GooglePlay, MakerStore, AppStore, ProductPage, None };

// A desktop build's store is the product's web page, an Android build's the Play store or the maker's own
// store application (as the deployment says), an iOS build's the App Store; a browser build has none.
Store storeOf(engine::Platform platform, const Deployment& deployment);

// What the update check knows of the running build (its public version name is never read: --version
// prints it from the build's own definition).
struct Build {
  int internalVersion = 0;  // compared with the market server's newest
  int minimumSystemLevel = 0;
  Store store = Store::None;
};

// The market server's version request for this build: the maker's store identifies itself by a device
// id that is always 0, the others send the build's minimum system level.
std::string versionRequestUrl(const Deployment& deployment, const Build& build);

// The newest published internal version in the market server's answer ("content"."versionInternal");
// nothing, with *why set, when the answer holds none.
std::optional<int> newestVersionFromAnswer(std::string_view answer, std::string* why = nullptr);

// Asks the market server; nothing when the request fails (the web's time limit ends one that hangs) or
// the answer holds no version.
engine::SequenceOf<std::optional<int>> newestPublishedVersion();

// Opens this build's store page, or starts the maker's store application. The addresses are the
// deployment's own: nothing the server answered goes into them.
void openStore(Store store, const Deployment& deployment);

}  // namespace content
