#include "app/deployment.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>

namespace app {
namespace {

using Json = nlohmann::json;
using Setter = std::function<void(const Json&, content::Deployment&)>;

Setter text(std::string content::Deployment::*field) {
  return [field](const Json& v, content::Deployment& d) {
    if (!v.is_string()) throw ConfigError("expected a text");
    d.*field = v.get<std::string>();
  };
}

const std::map<std::string, Setter>& setters() {
  using D = content::Deployment;
  static const std::map<std::string, Setter> table = {
      {"contentServerUrl", text(&D::contentServerUrl)},
      {"mediaServerUrl", text(&D::mediaServerUrl)},
      {"marketServerUrl", text(&D::marketServerUrl)},
      {"packageName", text(&D::packageName)},
      {"storePackageName", text(&D::storePackageName)},
      {"playStoreUrl", text(&D::playStoreUrl)},
      {"appStoreUrl", text(&D::appStoreUrl)},
      {"productUrl", text(&D::productUrl)},
      {"portalUrl", text(&D::portalUrl)},
      {"androidStore",
       [](const Json& v, D& d) {
         if (v == "google-play")
           d.androidStore = content::AndroidStore::GooglePlay;
         else if (v == "maker-store")
           d.androidStore = content::AndroidStore::MakerStore;
         else
           throw ConfigError(R"(expected "google-play" or "maker-store")");
       }},
      {"minimumSystemLevel",
       [](const Json& v, D& d) {
         if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 1000000)
           throw ConfigError("expected a whole number from 0 to 1000000");
         d.minimumSystemLevel = v.get<int>();
       }},
      {"requestTimeoutSeconds",
       [](const Json& v, D& d) {
         // An hour is far beyond any useful wait, and keeps the limit a number the web can hold in milliseconds.
         constexpr double kLongestWait = 3600;
         if (!v.is_number() || !(v.get<double>() > 0 && v.get<double>() <= kLongestWait))
           throw ConfigError("expected a number of seconds above 0 and at most 3600");
         d.requestTimeoutSeconds = v.get<double>();
       }},
      {"maxAnswerBytes",
       [](const Json& v, D& d) {
         if (!v.is_number_unsigned() || v.get<std::uint64_t>() == 0)
           throw ConfigError("expected a whole number of bytes above 0");
         d.maxAnswerBytes = v.get<std::size_t>();
       }},
  };
  return table;
}

}  // namespace

void applyDeployment(const std::string& text, const std::string& file, content::Deployment& settings) {
  Json json;
  try {
    json = Json::parse(text);
  } catch (const Json::exception& e) {  // a number too large for a double is out of range, not a parse error
    throw ConfigError(file + ": not valid JSON: " + e.what());
  }
  if (!json.is_object()) throw ConfigError(file + ": expected a JSON object");
  content::Deployment updated = settings;
  for (auto& [key, value] : json.items()) {
    auto setter = setters().find(key);
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): made once, as the throw ends the loop
    if (setter == setters().end()) throw ConfigError(file + ": unknown key \"" + key + "\"");
    try {
      setter->second(value, updated);
    } catch (const ConfigError& e) {
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation): made once, as the throw ends the loop
      throw ConfigError(file + ": key \"" + key + "\": " + e.what());
    }
  }
  // An empty address means no such server: its requests fail at once and the game goes on without it.
  if (!updated.mediaServerUrl.empty() && !updated.mediaServerUrl.ends_with("/mobileimages/"))
    throw ConfigError(file + ": key \"mediaServerUrl\": must end in \"/mobileimages/\"");
  settings = updated;
}

}  // namespace app
