// The local server over real HTTP: the answer forms the game reads, the media folder's guard, and the
// delays and failures that the network tests of the game rely on.

#include "support/server_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

using tools_test::ServerProcess;
using Json = nlohmann::ordered_json;

// Runs the real server as a child process, chooses its behaviour by command-line options, and
// checks what an HTTP client gets back as well as the process's exit status and log. Two helpers
// cut answer bodies by plain text search, the way the game does, so the tests pin the exact text
// and member order as well as the JSON meaning. TempFolder supplies the files to serve; the media
// fixture builds on it and the fault fixture builds on that one. The fault tests measure the real
// answers first, then pass what sight() saw through a table of checks. A server takes its options
// at start, so a new set of options needs a new process.
const std::string kVersionPath = "/VESKO001_Zubrik_JSON/GetVersion";
const std::string kLanguagesPath = "/VESKO001_Zubrik_JSON/ListLanguages";
// The package parameter has to stay: this endpoint answers 400 without it, as the market test
// checks.
const std::string kMarketPath = "/VESKO001_MarketServer_JSON/GetVersion?package=org.bubblequiz.game&minsdk=21";

// The game's reading of a version answer: the text after "currentVersion": up to the first closing brace.
std::optional<int> versionAsTheGameReadsIt(const std::string& answer) {
  // The key has 14 letters, and 16 also steps over its closing quote and the colon. From
  // "currentVersion": 5 } the rest is " 5 }", the brace stands at 3 and the number text is " 5 ".
  const auto key = answer.find("currentVersion");
  // substr throws when its start lies past the end, so a body that stops right after the key is
  // turned away here. A start equal to the size gives an empty rest, which then fails for want of
  // a brace.
  if (key == std::string::npos || key + 16 > answer.size()) {
    return std::nullopt;
  }
  const std::string rest = answer.substr(key + 16);
  const auto brace = rest.find('}');
  if (brace == std::string::npos) {
    return std::nullopt;
  }
  // stoi throws for text without digits and for a number too large for int; both count as an
  // unreadable version.
  try {
    std::size_t used = 0;
    std::string number = rest.substr(0, brace);
    const int value = std::stoi(number, &used);
    // stoi skips leading blanks but stops quietly at the first character that is no digit, so what
    // follows has to be checked. " 5 " leaves one blank and gives 5, while "2x" leaves the x and
    // gives nothing.
    return number.find_first_not_of(' ', used) == std::string::npos ? std::optional<int>(value) : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The game's reading of a language list answer: cut at the first "content", put {"languages in front.
Json catalogueAsTheGameReadsIt(const std::string& answer) {
  const auto cut = answer.find("content");
  if (cut == std::string::npos) {
    throw std::runtime_error("no content in the answer");
  }
  // Skipping the 7 letters of content leaves its closing quote in place, which now closes the new
  // key. {"a":1,"content":[],"b":2} becomes {"languages":[],"b":2}: members before the cut are
  // lost and later ones stay, so the value of "content" must be the language list itself.
  return Json::parse("{\"languages" + answer.substr(cut + 7));
}

Json readJson(const std::filesystem::path& path) {
  std::ifstream file(path);
  return Json::parse(file);
}

// A folder named after the process id, emptied when made and deleted with the object. Two alive at
// once in one process would share the path, and the second would wipe the files of the first.
// Tests declare it before the server, so the server object is destroyed before the folder goes.
class TempFolder {
 public:
  TempFolder()
      : path_(std::filesystem::temp_directory_path() / ("bubblequiz-tools-test-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }

  const std::filesystem::path& path() const { return path_; }

  // Takes a name that may hold subfolders and creates them, replaces a file already there, and
  // writes the bytes unchanged. The temporary stream closes at the end of its statement, so the
  // contents are written out before the path is returned and a server is started on it.
  std::filesystem::path write(const std::filesystem::path& name, const std::string& bytes) const {
    auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

TEST(ServerVersion, AnswerHoldsTheVersionInTheFormTheGameReads) {
  struct Case {
    std::vector<std::string> options;
    int expected;
    // The end of the body is compared as text because a JSON parser would accept blanks that
    // --version-blanks is meant to add, or their absence in the other cases. It also requires the
    // version to be the last member, so that the first brace after it closes the answer.
    std::string expectedEnd;
  };
  const std::vector<Case> cases{
      {{}, 2, "\"currentVersion\":2}"},
      {{"--content-version", "17"}, 17, "\"currentVersion\":17}"},
      {{"--content-version", "-3"}, -3, "\"currentVersion\":-3}"},
      {{"--content-version", "5", "--version-blanks"}, 5, "\"currentVersion\": 5 }"},
  };
  for (const auto& [options, expected, expectedEnd] : cases) {
    ServerProcess server(options);
    ASSERT_TRUE(server.listening()) << server.firstLine();
    const auto answer = server.client().Get(kVersionPath);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(answer->body.ends_with(expectedEnd)) << answer->body;
    EXPECT_EQ(versionAsTheGameReadsIt(answer->body), expected) << answer->body;
  }
}

TEST(ServerLanguages, CutAnswerReadsAsTheServedCatalogue) {
  ServerProcess server({});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  const auto answer = server.client().Get(kLanguagesPath);
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  ASSERT_EQ(answer->status, 200);

  const Json served = readJson(std::string(BUBBLEQUIZ_GENERATED_DIR) + "/served-catalogue.json");
  // Compared whole rather than printed: the catalogue runs to thousands of lines.
  EXPECT_TRUE(catalogueAsTheGameReadsIt(answer->body).at("languages") == served.at("languages"));

  // One member before "content" and one after it, so that the game's cut is really exercised.
  const Json whole = Json::parse(answer->body);
  // The order of members matters below, and it survives parsing because Json is ordered_json; the
  // plain json type would sort the keys.
  ASSERT_EQ(whole.size(), 3u);
  auto member = whole.items().begin();
  // The game cuts at the first "content" wherever it stands, so neither the key nor the value of
  // the member in front may hold that word.
  EXPECT_EQ(member.key().find("content"), std::string::npos);
  EXPECT_EQ(member.value().dump().find("content"), std::string::npos);
  ++member;
  EXPECT_EQ(member.key(), "content");
  ++member;
  EXPECT_NE(member.key(), "content");
}

TEST(ServerLanguages, ServesTheCatalogueNamedOnTheCommandLine) {
  TempFolder folder;
  // One language name has letters outside ASCII, so the comparison also shows that UTF-8 passes
  // unchanged from the file through the server to the client.
  const Json catalogue =
      Json::parse(R"({"languages":[{"language":"Türkçe","levels":[]},{"language":"English","levels":[]}]})");
  const auto file = folder.write("catalogue.json", catalogue.dump());
  ServerProcess server({"--catalogue", file.string()});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  const auto answer = server.client().Get(kLanguagesPath);
  ASSERT_TRUE(answer) << httplib::to_string(answer.error());
  EXPECT_EQ(catalogueAsTheGameReadsIt(answer->body).at("languages"), catalogue.at("languages"));
}

TEST(ServerLanguages, RefusesToStartWithACatalogueWithoutLanguages) {
  TempFolder folder;
  // Three ways to be wrong: the member is missing, it is an object instead of a list, and the text
  // is not JSON. They end with exit status 1 and the file's name in the log, unlike the status 2
  // of a bad command line.
  for (const std::string text : {R"({"langs":[]})", R"({"languages":{}})", "not json"}) {
    const auto file = folder.write("broken.json", text);
    ServerProcess server({"--catalogue", file.string()});
    EXPECT_FALSE(server.listening()) << text;
    EXPECT_EQ(server.waitForExit(), 1) << text;
    EXPECT_NE(server.log().find("broken.json"), std::string::npos) << server.log();
  }
}

// Lays out a media folder with a subfolder inside it and a secret beside it. The forbidden files
// really exist, so a 404 for their names comes from the server's guard and not from a file that is
// absent.
class ServerMedia : public ::testing::Test {
 protected:
  ServerMedia() {
    folder_.write("media/cat.png", pictureBytes_);
    folder_.write("media/en_cat.ogg", "OggS spoken cat");
    folder_.write("media/sub/inner.png", "inside a subfolder");
    folder_.write("secret.txt", "outside the media folder");
  }

  ServerProcess start() { return ServerProcess({"--media-dir", (folder_.path() / "media").string()}); }

  // The length is given because the text holds NUL bytes, and a string built from the literal
  // alone would end at the first one. 8 bytes before them, 2 NULs and 6 letters make 16; change
  // the number together with the text.
  const std::string pictureBytes_ = std::string("\x89PNG\r\n\x1a\n\0\0binary", 16);
  TempFolder folder_;
};

TEST_F(ServerMedia, ServesFilesOfTheMediaFolderByName) {
  ServerProcess server = start();
  ASSERT_TRUE(server.listening()) << server.firstLine();
  auto client = server.client();
  const auto picture = client.Get("/mobileimages/cat.png");
  ASSERT_TRUE(picture) << httplib::to_string(picture.error());
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->body, pictureBytes_);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  const auto sound = client.Get("/mobileimages/en_cat.ogg");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->body, "OggS spoken cat");
  EXPECT_EQ(sound->get_header_value("Content-Type"), "audio/ogg");
}

TEST_F(ServerMedia, RefusesEverythingButAPlainNameOfAFileThere) {
  ServerProcess server = start();
  ASSERT_TRUE(server.listening()) << server.firstLine();
  auto client = server.client();
  for (const std::string name : {"missing.png", "..%2Fsecret.txt", "%2E%2E%2Fsecret.txt", "..%5Csecret.txt", "..", ".",
                                 "%2E%2E", "sub%2Finner.png", "sub", ""}) {
    const auto answer = client.Get("/mobileimages/" + name);
    ASSERT_TRUE(answer) << name << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 404) << name;
    // The word comes from the contents of secret.txt, so this catches a refusal that still carries
    // the file in its body.
    EXPECT_EQ(answer->body.find("outside"), std::string::npos) << name;
  }
}

// The built web game beside the answers: its files by path, with the types a browser needs, and nothing
// outside the folder.
TEST(ServerWebRoot, ServesThePageBesideTheAnswersAndNothingOutsideIt) {
  TempFolder folder;
  folder.write("page/index.html", "<!doctype html>");
  // Without the length this string would be empty, since its first byte is NUL.
  const std::string wasm("\0asm", 4);
  folder.write("page/bubblequiz.wasm", wasm);
  folder.write("secret.txt", "outside the page folder");
  ServerProcess server({"--web-root", (folder.path() / "page").string()});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  auto client = server.client();
  const struct {
    std::string path;
    std::string body;
    std::string type;
  } files[] = {{"/", "<!doctype html>", "text/html"}, {"/bubblequiz.wasm", wasm, "application/wasm"}};
  for (const auto& file : files) {
    const auto answer = client.Get(file.path);
    ASSERT_TRUE(answer) << file.path << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200) << file.path;
    EXPECT_EQ(answer->body, file.body) << file.path;
    EXPECT_EQ(answer->get_header_value("Content-Type"), file.type) << file.path;
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-cache") << file.path;
  }
  const auto version = client.Get(kVersionPath);
  ASSERT_TRUE(version);
  EXPECT_EQ(version->status, 200);
  EXPECT_NE(version->body.find("currentVersion"), std::string::npos) << version->body;
  for (const std::string path : {"/../secret.txt", "/%2E%2E/secret.txt", "/missing.js"}) {
    const auto answer = client.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
    EXPECT_EQ(answer->body.find("outside"), std::string::npos) << path;
  }
  // A NUL in a path is refused before it can cut the name of the file served, or pass for another name.
  for (const std::string path : {"/index.html%00.js", "/bubblequiz.wasm%00.html", "/mobileimages/cat.png%00.txt"}) {
    const auto answer = client.Get(path);
    ASSERT_TRUE(answer) << path;
    // The status 400 tells this refusal apart from the 404 that a path without a file gets above.
    EXPECT_EQ(answer->status, 400) << path;
    EXPECT_EQ(answer->body.find("<!doctype"), std::string::npos) << path;
  }
}

// The published site: a file whose name carries its content's hash is kept for a year, the page (and every
// other fixed name) is asked for again; the compressed copy the build wrote goes out as it is, in the
// coding the browser takes best, and the file itself when it takes none of them.
TEST(ServerWebRoot, SendsTheBuildsCompressedCopiesAndLongLifetimesForHashedNames) {
  TempFolder folder;
  folder.write("page/index.html", "page");
  folder.write("page/index.html.br", "page in brotli");
  folder.write("page/index.html.gz", "page in gzip");
  folder.write("page/bubblequiz.0123456789abcdef.js", "script");
  folder.write("page/bubblequiz.0123456789abcdef.js.gz", "script in gzip");
  folder.write("page/icon-192.fedcba9876543210.png", "icon");
  ServerProcess server({"--web-root", (folder.path() / "page").string()});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  auto client = server.client();
  // The .br and .gz files here are plain words that say which file was sent. A client left to
  // decompress would try to unpack them and fail.
  client.set_decompress(false);
  const std::string kept = "public, max-age=31536000, immutable";
  // br wins over gzip even when it is listed last, q=0 rules a coding out, and * allows br. The
  // script has only a .gz copy, so a client that takes both gets gzip. Vary is expected wherever a
  // copy exists, even when the plain file goes out, because another client would get other bytes
  // at the same address; the icon has no copy and so no Vary.
  const struct {
    std::string path;
    std::string acceptEncoding;
    std::string body;
    std::string encoding;
    std::string cacheControl;
    std::string vary;
  } cases[] = {
      {"/", "gzip, deflate, br", "page in brotli", "br", "no-cache", "Accept-Encoding"},
      {"/index.html", "gzip", "page in gzip", "gzip", "no-cache", "Accept-Encoding"},
      {"/index.html", "br;q=0, gzip;q=0.5", "page in gzip", "gzip", "no-cache", "Accept-Encoding"},
      {"/index.html", "*", "page in brotli", "br", "no-cache", "Accept-Encoding"},
      {"/index.html", "identity", "page", "", "no-cache", "Accept-Encoding"},
      {"/index.html", "*;q=0", "page", "", "no-cache", "Accept-Encoding"},
      {"/bubblequiz.0123456789abcdef.js", "br, gzip", "script in gzip", "gzip", kept, "Accept-Encoding"},
      {"/bubblequiz.0123456789abcdef.js", "", "script", "", kept, "Accept-Encoding"},
      {"/icon-192.fedcba9876543210.png", "br, gzip", "icon", "", kept, ""},
  };
  for (const auto& c : cases) {
    const std::string name = c.path + " taking \"" + c.acceptEncoding + "\"";
    const auto answer = client.Get(c.path, {{"Accept-Encoding", c.acceptEncoding}});
    ASSERT_TRUE(answer) << name << ": " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200) << name;
    EXPECT_EQ(answer->body, c.body) << name;
    EXPECT_EQ(answer->get_header_value("Content-Encoding"), c.encoding) << name;
    EXPECT_EQ(answer->get_header_value("Cache-Control"), c.cacheControl) << name;
    EXPECT_EQ(answer->get_header_value("Vary"), c.vary) << name;
    // get_header_value returns a single value, so a Content-Type sent twice would go unnoticed
    // without this count.
    EXPECT_EQ(answer->get_header_value_count("Content-Type"), 1U) << name;
  }
  // A part of a file, as a download that was cut asks for the rest of it.
  const auto part = client.Get("/bubblequiz.0123456789abcdef.js", {{"Accept-Encoding", ""}, {"Range", "bytes=2-"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, "ript");
}

TEST(ServerWebRoot, RefusesToStartWithoutTheFolder) {
  TempFolder folder;
  ServerProcess server({"--web-root", (folder.path() / "missing").string()});
  EXPECT_FALSE(server.listening()) << server.firstLine();
  EXPECT_EQ(server.waitForExit(), 1);
  EXPECT_NE(server.log().find("missing"), std::string::npos) << server.log();
}

TEST(ServerMarket, AnswersTheNewestVersionForBothQueryForms) {
  ServerProcess server({"--market-version", "8"});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  auto client = server.client();
  for (const std::string query : {"?package=org.bubblequiz.game&minsdk=21", "?package=org.bubblequiz.game&udid=0"}) {
    const auto answer = client.Get("/VESKO001_MarketServer_JSON/GetVersion" + query);
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    ASSERT_EQ(answer->status, 200) << query;
    const Json version = Json::parse(answer->body);
    // The version is a JSON string here, not a number as in the content version answer; comparing
    // with the number 8 would fail.
    EXPECT_EQ(version.at("content").at("versionInternal"), "8") << query;
    EXPECT_EQ(version.at("content").at("appPackageName"), "org.bubblequiz.game") << query;
  }
  const auto withoutPackage = client.Get("/VESKO001_MarketServer_JSON/GetVersion?minsdk=21");
  ASSERT_TRUE(withoutPackage);
  EXPECT_EQ(withoutPackage->status, 400);
}

// A request of every kind, so that a fault put on one kind can be seen to leave the others alone.
struct KindRequest {
  // Also used to build the --fail- option and the expected log line, so it has to be spelled as
  // the server spells it.
  std::string kind;
  std::string path;
};
const std::vector<KindRequest> kKindRequests{
    {"version", kVersionPath},
    {"languages", kLanguagesPath},
    {"media", "/mobileimages/cat.png"},
    {"market", kMarketPath},
};

// Adds one failing kind to the media fixture. The media folder is still passed, because the media
// request needs a real file to answer with when another kind is the one that fails.
class ServerFaults : public ServerMedia {
 protected:
  ServerProcess startFailing(const std::string& kind, const std::string& failure) {
    return ServerProcess({"--media-dir", (folder_.path() / "media").string(), "--fail-" + kind, failure});
  }
};

// What a client saw of one answer, read for at most `patience` seconds and `cap` bytes.
struct Sighting {
  httplib::Error error = httplib::Error::Unknown;
  int status = 0;  // 0: no answer began
  std::string type;
  std::string location;
  std::optional<std::size_t> promised;  // the Content-Length, when one was given
  // Holds at most 256 bytes, while `received` counts the whole transfer.
  std::string body;                     // the first bytes received
  std::size_t received = 0;
};

// Makes one request and records it piece by piece through callbacks, so that a transfer that
// breaks off still leaves its status, headers and byte count. Two limits are needed: the read
// timeout ends the wait for a silent server, but arriving bytes renew it, so the clock checked in
// the content callback ends a slow trickle. The default cap is 40 MiB.
Sighting sight(const ServerProcess& server, const std::string& path, double patience = 0.4,
               std::size_t cap = 40u << 20) {
  auto client = server.client();
  const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(patience));
  client.set_read_timeout(wait);
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  Sighting seen;
  const auto answer = client.Get(
      path,
      [&seen](const httplib::Response& response) {
        // This callback runs once the headers are in, before the body. A connection that is
        // dropped or held earlier leaves the status at 0.
        seen.status = response.status;
        seen.type = response.get_header_value("Content-Type");
        seen.location = response.get_header_value("Location");
        if (response.has_header("Content-Length")) {
          seen.promised = std::stoul(response.get_header_value("Content-Length"));
        }
        return true;
      },
      [&](const char* data, std::size_t length) {
        // Appends only what still fits in 256 bytes: with 200 held and 100 arriving, 56 are kept
        // and later pieces add nothing. The inner min keeps the unsigned subtraction from
        // wrapping.
        seen.body.append(data, std::min(length, 256 - std::min<std::size_t>(256, seen.body.size())));
        seen.received += length;
        // Returning false makes httplib end the transfer with Error::Canceled, which the endless
        // case expects.
        return seen.received < cap && std::chrono::steady_clock::now() < giveUp;
      });
  seen.error = answer.error();
  return seen;
}

// Each way of failing as a client sees it on the failing kind; `real` is the size of the real answer.
struct FailureCase {
  std::string failure;
  std::function<void(const Sighting& seen, std::size_t real, const std::string& path)> check;
  double patience = 0.4;  // how long the client reads
};

const std::vector<FailureCase> kFailureCases{
    {"503",
     [](const Sighting& seen, std::size_t, const std::string&) {
       EXPECT_EQ(seen.status, 503);
       EXPECT_EQ(seen.error, httplib::Error::Success);
     }},
    {"drop",
     [](const Sighting& seen, std::size_t, const std::string&) {
       EXPECT_EQ(seen.status, 0);
       EXPECT_NE(seen.error, httplib::Error::Success);
     }},
    {"html",
     [](const Sighting& seen, std::size_t, const std::string&) {
       EXPECT_EQ(seen.status, 200);
       EXPECT_EQ(seen.error, httplib::Error::Success);
       EXPECT_TRUE(seen.type.starts_with("text/html")) << seen.type;
       EXPECT_TRUE(seen.body.starts_with("<!DOCTYPE html>")) << seen.body;
     }},
    {"cut",
     [](const Sighting& seen, std::size_t real, const std::string&) {
       EXPECT_EQ(seen.status, 200);
       EXPECT_EQ(seen.promised, real);
       // The header promises the full size and half of it arrives, rounded down: 8 of the 16 bytes
       // of the test picture.
       EXPECT_EQ(seen.received, real / 2);
       EXPECT_NE(seen.error, httplib::Error::Success);
     }},
    {"drip",
     [](const Sighting& seen, std::size_t real, const std::string&) {
       // Within the patience the first bytes came, and no more than a few.
       EXPECT_EQ(seen.status, 200);
       EXPECT_EQ(seen.promised, real);
       EXPECT_GE(seen.received, 1u);
       EXPECT_LE(seen.received, 8u);
       // The trickle ends either by the clock in sight() or by a read timeout, so the check
       // accepts whichever error comes.
       EXPECT_NE(seen.error, httplib::Error::Success);
     }},
    {"endless",
     [](const Sighting& seen, std::size_t, const std::string&) {
       // No length promised, and more than any of the game's size caps came before the client hung up.
       EXPECT_EQ(seen.status, 200);
       EXPECT_FALSE(seen.promised);
       // Reaching the cap shows that size and not time ended the transfer, since both end it as
       // Canceled. That is why this case has a patience of 30 seconds instead of 0.4.
       EXPECT_GE(seen.received, 40u << 20);
       EXPECT_EQ(seen.error, httplib::Error::Canceled);
     },
     30},
    {"redirect-loop",
     [](const Sighting& seen, std::size_t, const std::string& path) {
       EXPECT_EQ(seen.status, 302);
       // The path holds the query too, so the market redirect has to repeat it. The status and
       // location can be seen only while the client does not follow redirects.
       EXPECT_EQ(seen.location, path);
     }},
    {"redirect-file",
     [](const Sighting& seen, std::size_t, const std::string&) {
       EXPECT_EQ(seen.status, 302);
       EXPECT_EQ(seen.location, "file:///etc/passwd");
     }},
    {"hang",
     [](const Sighting& seen, std::size_t, const std::string&) {
       EXPECT_EQ(seen.status, 0);
       EXPECT_EQ(seen.received, 0u);
       EXPECT_EQ(seen.error, httplib::Error::Read);
     }},
};

// Puts 9 failures on 4 kinds, which makes 36 servers, and sends all 4 requests to each of them.
// The failing kind goes to the case's own check, and the other three must match the sizes measured
// on a healthy server.
TEST_F(ServerFaults, EachFailureHitsOnlyItsKind) {
  std::map<std::string, std::size_t> realSizes;
  {
    ServerProcess healthy = start();
    for (const auto& request : kKindRequests) realSizes[request.kind] = sight(healthy, request.path).received;
  }
  for (const auto& [failure, check, patience] : kFailureCases) {
    for (const auto& failing : kKindRequests) {
      ServerProcess server = startFailing(failing.kind, failure);
      ASSERT_TRUE(server.listening()) << server.firstLine();
      for (const auto& request : kKindRequests) {
        SCOPED_TRACE("--fail-" + failing.kind + " " + failure + ", request " + request.kind);
        // The healthy kinds get 5 seconds, so that a slow machine does not pass for a fault; the
        // short patience is for the answer that is expected to stall.
        const Sighting seen = sight(server, request.path, request.kind == failing.kind ? patience : 5);
        if (request.kind != failing.kind) {
          EXPECT_EQ(seen.status, 200);
          EXPECT_EQ(seen.received, realSizes[request.kind]);
          EXPECT_EQ(seen.error, httplib::Error::Success);
        } else {
          check(seen, realSizes[request.kind], request.path);
        }
      }
      EXPECT_NE(server.log().find("the " + failing.kind + " request fails: "), std::string::npos) << server.log();
    }
  }
}

TEST_F(ServerFaults, AHeldRequestEndsWithTheStopAndGetsNoAnswer) {
  ServerProcess server = startFailing("languages", "hang");
  ASSERT_TRUE(server.listening()) << server.firstLine();
  Sighting seen;
  // sight() blocks while the server holds the request, so it runs on its own thread. `seen`
  // belongs to that thread until the join below, and reading it sooner would be a data race.
  std::thread waiting([&] { seen = sight(server, kLanguagesPath, 60); });
  // The log line shows that the request has arrived and is being held. A stop sent before that
  // would not test a held request.
  while (server.log().find("the languages request fails") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto stopping = std::chrono::steady_clock::now();
  // EXPECT and not ASSERT: a fatal failure would return while the thread is still joinable, and
  // destroying it then terminates the whole test program.
  EXPECT_EQ(server.stop(SIGTERM), 0);
  const std::chrono::duration<double> stopped = std::chrono::steady_clock::now() - stopping;
  waiting.join();
  // Well short of the client's minute: the stop did not sit out the hold.
  EXPECT_LT(stopped.count(), 5.0);
  EXPECT_EQ(seen.status, 0);
  EXPECT_NE(seen.error, httplib::Error::Success);
}

TEST_F(ServerFaults, DelayedKindKeepsAClientWaitingWhileOthersAnswer) {
  ServerProcess server({"--media-dir", (folder_.path() / "media").string(), "--delay-languages", "60"});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  auto impatient = server.client();
  // 0 seconds and 300000 microseconds, so 0.3 s against a delay of 60 s.
  impatient.set_read_timeout(0, 300000);
  const auto languages = impatient.Get(kLanguagesPath);
  EXPECT_FALSE(languages);
  EXPECT_EQ(languages.error(), httplib::Error::Read);

  const auto version = server.client().Get(kVersionPath);
  ASSERT_TRUE(version) << httplib::to_string(version.error());
  EXPECT_EQ(version->status, 200);
  // A pending delay must not hold up the stop.
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

TEST_F(ServerFaults, DelayedAnswerArrivesWhole) {
  ServerProcess server({"--media-dir", (folder_.path() / "media").string(), "--delay-media", "0.2"});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  const auto picture = server.client().Get("/mobileimages/cat.png");
  ASSERT_TRUE(picture) << httplib::to_string(picture.error());
  EXPECT_EQ(picture->body, pictureBytes_);
}

TEST(ServerProcessLife, StopsCleanlyOnTerminateAndInterrupt) {
  for (const int signal : {SIGTERM, SIGINT}) {
    ServerProcess server({});
    ASSERT_TRUE(server.listening()) << server.firstLine();
    EXPECT_EQ(server.stop(signal), 0) << signal;
  }
}

TEST(ServerProcessLife, LogsEveryRequestLine) {
  ServerProcess server({});
  ASSERT_TRUE(server.listening()) << server.firstLine();
  ASSERT_TRUE(server.client().Get(kVersionPath + "?probe=1"));
  // The server has ended before its log is searched, so the line cannot be missed by looking too
  // early.
  ASSERT_EQ(server.stop(SIGTERM), 0);
  EXPECT_NE(server.log().find("GET " + kVersionPath + "?probe=1 HTTP/1.1"), std::string::npos) << server.log();
}

TEST(ServerProcessLife, APortAlreadyTakenIsAnErrorNotASecondListener) {
  ServerProcess first({});
  ASSERT_TRUE(first.listening()) << first.firstLine();
  ServerProcess second({"--port", std::to_string(first.port())});
  EXPECT_FALSE(second.listening()) << second.firstLine();
  EXPECT_EQ(second.waitForExit(), 2);
  EXPECT_NE(second.log().find(":" + std::to_string(first.port())), std::string::npos) << second.log();
  // Every request still reaches the first server, and a new one takes the port as soon as it is free.
  for (int request = 0; request < 8; ++request) {
    // If two processes shared the port, Linux could spread connections over both, and a single
    // good answer might be luck; hence several requests.
    const auto answer = first.client().Get(kVersionPath);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
  }
  const int port = first.port();
  ASSERT_EQ(first.stop(SIGTERM), 0);
  // Connections just closed can linger on the port in TIME_WAIT, so this start also shows that
  // they do not keep a new server from binding.
  ServerProcess again({"--port", std::to_string(port)});
  EXPECT_TRUE(again.listening()) << again.log();
}

TEST(ServerProcessLife, RejectsBadCommandLines) {
  // The first list names its type so that the compiler can deduce it for the others. The cases
  // cover unknown options and kinds, values out of range, in the wrong case or with trailing
  // letters, and an option without its value. They share exit status 2, while a bad catalogue or
  // folder gives 1.
  for (const auto& options : {std::vector<std::string>{"--bogus"},
                              {"--fail-media", "999"},
                              {"--fail-media", "slow"},
                              {"--fail-media", "Hang"},
                              {"--fail-media", "-500"},
                              {"--fail-nothing", "500"},
                              {"--delay-version", "soon"},
                              {"--content-version", "2x"},
                              {"--market-version"}}) {
    ServerProcess server(options);
    EXPECT_FALSE(server.listening()) << options.front();
    EXPECT_EQ(server.waitForExit(), 2) << options.front();
  }
}

}  // namespace
