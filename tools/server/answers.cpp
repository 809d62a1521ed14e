/*
 * Builds the JSON bodies of the server's replies, and holds the two helpers that judge a media
 * file's name and pick its content type. The functions keep no state, so they can be called in any
 * order.
 */
#include "answers.h"

#include <stdexcept>

namespace server {

std::string versionAnswer(int version, bool blanks) {
  const std::string number = std::to_string(version);
  return "{\"resultCode\":\"0\",\"resultText\":\"OK\",\"currentVersion\":" +
         (blanks ? " " + number + " }" : number + "}");
}

std::string languageListAnswer(const nlohmann::ordered_json& catalogue) {
  const auto languages = catalogue.find("languages");
  // A non-object document yields end() from find, so the iterator is dereferenced only once a
  // member was found.
  if (!catalogue.is_object() || languages == catalogue.end() || !languages->is_array()) {
    throw std::invalid_argument("the member \"languages\" is missing or not an array");
  }
  return "{\"resultCode\":\"0\",\"content\":" + languages->dump() + ",\"resultText\":\"OK\"}";
}

std::string marketAnswer(const std::string& version, const std::string& packageName, const std::string& minSdk) {
  const nlohmann::ordered_json answer = {
      {"resultCode", "0"},
      {"resultText", "OK"},
      {"content",
       {{"versionInternal", version},
        {"appMinSdk", minSdk},
        {"appPackageName", packageName},
        {"versionPublic", version}}},
  };
  return answer.dump();
}

bool isPlainFileName(const std::string& name) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string contentTypeOf(const std::string& fileName) {
  // The last dot counts, and case matters: "a.b.png" is a picture, "a.PNG" falls through to the
  // general type.
  const auto dot = fileName.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : fileName.substr(dot);
  if (extension == ".png") {
    return "image/png";
  }
  if (extension == ".ogg") {
    return "audio/ogg";
  }
  if (extension == ".json" || extension == ".txt") {
    return "text/plain; charset=utf-8";
  }
  return "application/octet-stream";
}

}  // namespace server
