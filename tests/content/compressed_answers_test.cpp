// A content server that answers gzipped, as a web server in front of the answers does once asked: the start
// asks for it, reads the catalogue it unpacks and stores it as it reads it, unpacked.
#include "engine/io/files.h"
#include "game_run.h"
#include "support/gzipped.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace contenttest;

// Gzips every answer for a request that asks for it, and refuses the others, so that a start that did
// not ask gets no catalogue.
class GzipServer {
 public:
  GzipServer(const std::string& version, const std::string& languages) {
    answer("/VESKO001_Zubrik_JSON/GetVersion", version);
    answer("/VESKO001_Zubrik_JSON/ListLanguages", languages);
    port_ = http_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { http_.listen_after_bind(); });
  }
  GzipServer(const GzipServer&) = delete;
  GzipServer& operator=(const GzipServer&) = delete;
  ~GzipServer() {
    http_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void answer(const std::string& path, const std::string& text) {
    http_.Get(path,
              [packed = testsupport::gzipped(text)](const httplib::Request& request, httplib::Response& response) {
                if (request.get_header_value("Accept-Encoding").find("gzip") == std::string::npos) {
                  response.status = 406;
                  return;
                }
                response.set_header("Content-Encoding", "gzip");
                response.set_content(packed, "application/json; charset=utf-8");
              });
  }

  httplib::Server http_;
  std::thread thread_;
  int port_ = 0;
};

TEST(CompressedAnswers, TheCatalogueIsReadAndStoredUnpacked) {
  std::string languages = R"({"resultCode":"0","content":[)";
  for (int i = 0; i < 40; ++i)
    languages += std::string(i ? "," : "") + R"({"language":"Gzipped )" + std::to_string(i) + R"(","levels":[]})";
  languages += R"(],"resultText":"OK"})";
  GzipServer server(R"({"resultCode":"0","resultText":"OK","currentVersion":31})", languages);
  ASSERT_GT(server.port(), 0);
  const fs::path dir = testsupport::freshFolder("compressed");
  GameRun game(dir);
  game.start(server.port(), engine::NetworkMode::On);
  game.runSplash();
  ASSERT_EQ(game.languageCount(), 40u);
  EXPECT_EQ(game.session().catalogue()->back().language, "Gzipped 39");
  EXPECT_EQ(readFile(game.stored(31)), languages);
}

}  // namespace
