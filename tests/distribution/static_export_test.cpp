// Serving the game at scale needs no program of ours: the local server's export, served as plain files by
// Python's http.server, plays a first start as the local server would. Also what the export writes.
#include "first_start.h"
#include "support/child_process.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace {
namespace fs = std::filesystem;

using testsupport::CommandRun;

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

CommandRun exportTo(const fs::path& folder, const std::string& options = "") {
  return testsupport::runProgram("bubblequiz-server", "--export " + folder.string() + " " + options);
}

TEST(StaticExport, WritesEveryAnswerAtThePathTheGameAsksFor) {
  fs::path folder = testsupport::freshFolder("export");
  CommandRun run = exportTo(folder, "--content-version 12 --market-version 8");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(readFile(folder / "VESKO001_Zubrik_JSON/GetVersion"),
            R"({"resultCode":"0","resultText":"OK","currentVersion":12})");
  auto languages = nlohmann::json::parse(readFile(folder / "VESKO001_Zubrik_JSON/ListLanguages"));
  EXPECT_EQ(languages["content"],
            nlohmann::json::parse(readFile(fs::path(BUBBLEQUIZ_GENERATED_DIR) / "served-catalogue.json"))["languages"]);
  auto market = nlohmann::json::parse(readFile(folder / "VESKO001_MarketServer_JSON/GetVersion"));
  EXPECT_EQ(market["content"]["versionInternal"], "8");
  std::size_t media = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(BUBBLEQUIZ_GENERATED_DIR) / "media")) {
    ++media;
    EXPECT_EQ(readFile(folder / "mobileimages" / entry.path().filename()), readFile(entry.path())) << entry.path();
  }
  EXPECT_GT(media, 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "mobileimages"), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(media));
  fs::remove_all(folder);
}

TEST(StaticExport, AFolderThatCannotBeWrittenIsNamed) {
  fs::path folder = testsupport::freshFolder("export-blocked");
  std::ofstream(folder / "file") << "in the way";
  CommandRun run = exportTo(folder / "file" / "export");
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find((folder / "file").string()), std::string::npos) << run.output;
  fs::remove_all(folder);
}

// Python's file server: it serves the folder on a free loopback port, takes the market request's query
// as part of no file name, and says its port on its first line.
class StaticServer {
 public:
  explicit StaticServer(const fs::path& folder)
      : child_({"/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                folder.string()}) {
    std::smatch port;
    if (std::regex_search(child_.firstLine(), port, std::regex(R"(port (\d+))"))) port_ = std::stoi(port[1]);
  }
  int port() const { return port_; }
  std::string log() const { return child_.log(); }

 private:
  testsupport::ChildProcess child_;
  int port_ = -1;
};

TEST(StaticExport, AFirstStartPlaysFromTheExportServedAsPlainFiles) {
  fs::path dir = testsupport::freshFolder("export-played");
  ASSERT_EQ(exportTo(dir / "export", "--content-version 12 --market-version 3").code, 0);
  StaticServer files(dir / "export");
  ASSERT_GT(files.port(), 0) << files.log();

  const std::string base = "http://127.0.0.1:" + std::to_string(files.port());
  const CommandRun round = distributiontest::playFirstStart(dir, base);
  EXPECT_EQ(round.code, 0) << round.output << files.log();
  distributiontest::expectEveryRequestAnswered(round, base);
  // The served catalogue was taken and stored under the exported content version.
  EXPECT_EQ(readFile(dir / "data" / "categories_12.txt"), readFile(dir / "export/VESKO001_Zubrik_JSON/ListLanguages"));
  fs::remove_all(dir);
}

}  // namespace
