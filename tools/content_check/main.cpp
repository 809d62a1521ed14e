// Checks a catalogue: the shipped one, a file, or what a content server serves. Reports every content
// rule it breaks and every picture or sound it names that neither the resources nor the media server have.
//
//   bubblequiz-content-check [--catalogue FILE | --server URL] [--media-url URL] [--resources DIR]...
//
// Exit code 0 when nothing is wrong, 1 when something is, 2 when the catalogue cannot be read at all.
#include "content/catalogue.h"
#include "content/content_rules.h"
#include "content/media_cache.h"
#include "engine/core/log.h"
#include "engine/scene/resources.h"

#include <httplib.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Settles the options first, then reads one catalogue from a server or a file, and passes the
// result through two checks whose findings are printed as one list. Everything hangs on the
// reading step: without languages neither check runs. The media check looks in the resource
// folders before it asks the media server, so shipped files cost no request. The server reading
// and the media lookup share the same HTTP helper.
struct Options {
  std::string catalogueFile = std::string(BUBBLEQUIZ_ASSET_DIR) + "/resources/categories.json";
  std::string serverUrl;
  std::string mediaUrl;
  std::vector<std::filesystem::path> resources;
};

// "http://host:port/path" -> ("http://host:port", "/path").
std::pair<std::string, std::string> splitUrl(const std::string& url) {
  std::size_t scheme = url.find("://");
  std::size_t path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (path == std::string::npos) return {url, "/"};
  return {url.substr(0, path), url.substr(path)};
}

std::optional<std::string> get(const std::string& url) {
  auto [origin, path] = splitUrl(url);
  httplib::Client client(origin);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  auto answer = client.Get(path.c_str());
  // No response at all and a status of 400 or more both come back as an empty optional, so callers
  // cannot tell them apart. An empty body with a good status still counts as an answer.
  if (!answer || answer->status >= 400) return std::nullopt;
  return answer->body;
}

std::optional<content::Languages> readCatalogue(const Options& o) {
  // A server URL takes precedence over the catalogue file, even when both options are given.
  if (!o.serverUrl.empty()) {
    std::string url = o.serverUrl + "/VESKO001_Zubrik_JSON/ListLanguages";
    auto answer = get(url);
    if (!answer) {
      std::cerr << "no answer from " << url << "\n";
      return std::nullopt;
    }
    return content::readServerAnswer(*answer, url);
  }
  std::ifstream in(o.catalogueFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << o.catalogueFile << ": cannot be read\n";
    return std::nullopt;
  }
  return content::readCatalogueDocument(text.str(), o.catalogueFile);
}

std::vector<std::string> missingMedia(const content::Languages& languages, const Options& o) {
  engine::Resources resources(o.resources, {});
  std::vector<std::string> problems;
  for (const auto& m : content::namedMedia(languages)) {
    bool shipped = m.picture ? resources.find(m.resource, {".png", ".svg"}).has_value()
                             : resources.find(m.resource, {".ogg", ".wav"}).has_value();
    if (shipped) continue;
    if (!content::isCacheableName(m.fileName)) {
      problems.push_back(m.where + ": \"" + m.fileName + "\" is no plain file name, so it can never be fetched");
      continue;
    }
    // The name is appended as it stands, so the media URL has to end with its slash. The whole
    // file is fetched just to learn that it exists.
    if (!o.mediaUrl.empty() && get(o.mediaUrl + m.fileName)) continue;
    problems.push_back(m.where + ": \"" + m.fileName + "\" is neither the resource \"" + m.resource + "\"" +
                       (o.mediaUrl.empty() ? "" : " nor on the media server"));
  }
  return problems;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= args.size()) {
        std::cerr << args[i] << " needs a value\n";
        std::exit(2);
      }
      // Moves the loop's own index, so the value is not read as an option in the next round.
      return args[++i];
    };
    if (args[i] == "--catalogue")
      o.catalogueFile = value();
    else if (args[i] == "--server")
      o.serverUrl = value();
    else if (args[i] == "--media-url")
      o.mediaUrl = value();
    else if (args[i] == "--resources")
      o.resources.push_back(value());
    else {
      std::cerr << "usage: bubblequiz-content-check [--catalogue FILE | --server URL] [--media-url URL] "
                   "[--resources DIR]...\n";
      return 2;
    }
  }
  // The built-in folders are a fallback: a single --resources replaces them both.
  if (o.resources.empty())
    o.resources = {std::filesystem::path(BUBBLEQUIZ_ASSET_DIR) / "resources",
                   std::filesystem::path(BUBBLEQUIZ_GENERATED_DIR) / "resources"};
  // Must come before the reading, whose log lines are shown below only if it fails.
  engine::log().setQuiet(true);
  auto languages = readCatalogue(o);
  if (!languages) {
    for (const auto& line : engine::log().lines()) std::cerr << line << "\n";
    return 2;
  }
  auto problems = content::checkCatalogueRules(*languages);
  auto missing = missingMedia(*languages, o);
  problems.insert(problems.end(), missing.begin(), missing.end());
  for (const auto& p : problems) std::cout << p << "\n";
  std::cout << problems.size() << " problem(s) in " << languages->size() << " language(s)\n";
  return problems.empty() ? 0 : 1;
}
