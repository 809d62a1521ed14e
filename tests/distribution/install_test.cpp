// The game as a family or a school installs it: cmake --install into a fresh folder puts every part where
// the Filesystem Hierarchy Standard expects it, Debian's validators accept the desktop entry and the
// AppStream data, the installed game plays a round from its own folder without any server, and CPack's
// .deb depends on Debian's packages by name.
#include "first_start.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

using testsupport::CommandRun;
using testsupport::runCommand;

// The build folder, which cmake --install and CPack work from. BUBBLEQUIZ_BIN_DIR must not end in
// a slash: the parent of "b/bin" is "b", but that of "b/bin/" is "b/bin".
const fs::path kBuild = fs::path(BUBBLEQUIZ_BIN_DIR).parent_path();
// The desktop entry, the AppStream file, the icons and the window's class all carry this one name,
// which is how a desktop matches them to each other.
const std::string kAppId = "org.bubblequiz.game";

// Reads bytes unchanged, so it serves for pictures as well as text. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The build installed under <root>/usr, as a package manager would unpack it.
class Installation : public testing::Test {
 protected:
  // Runs before each test, so each has an installation of its own that it may change. DESTDIR only
  // moves where the files are written: the prefix stays /usr, as in a real package, and
  // bin/bubblequiz lands in <root>/usr/bin. If the install fails, the test's body is skipped.
  void SetUp() override {
    CommandRun install = runCommand("DESTDIR=" + root_.string() + " " BUBBLEQUIZ_CMAKE " --install " + kBuild.string() +
                                    " --prefix /usr");
    ASSERT_EQ(install.code, 0) << install.output;
  }
  // GoogleTest calls this even after a failed SetUp, so a half-written installation is removed
  // too.
  void TearDown() override { fs::remove_all(root_); }

  // The path must be relative: joining one that starts with a slash would drop root_ and point
  // into the real system.
  fs::path usr(const std::string& path) const { return root_ / "usr" / path; }
  // Starts the program by its full path, so a copy installed on the machine is never run instead.
  // The arguments are one piece of command-line text, split at blanks.
  CommandRun installedGame(const std::string& arguments) const {
    return runCommand(usr("bin/bubblequiz").string() + " " + arguments);
  }

  fs::path root_ = testsupport::freshFolder("install");
};

TEST_F(Installation, PutsEveryPartWhereTheHierarchyStandardExpectsIt) {
  std::vector<std::string> parts = {
      "bin/bubblequiz",
      "bin/bubblequiz-server",
      "share/bubblequiz/deployment.json",
      "share/bubblequiz/layouts/scenes/level.json",
      "share/bubblequiz/layouts/Prefabs/Bubble.json",
      "share/bubblequiz/resources/categories.json",
      "share/bubblequiz/resources/menues.json",
      "share/bubblequiz/resources/Sprites/bubble.svg",
      "share/bubblequiz/generated/resources/Sounds/intro.ogg",
      "share/bubblequiz/generated/resources/Sprites/categoryImages/cat.png",
      "share/bubblequiz/generated/served-catalogue.json",
      "share/applications/" + kAppId + ".desktop",
      "share/metainfo/" + kAppId + ".metainfo.xml",
      "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
  };
  // Size 48, for example, gives share/icons/hicolor/48x48/apps/org.bubblequiz.game.png.
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
    std::string square = std::to_string(size) + "x" + std::to_string(size);
    parts.push_back((fs::path("share/icons/hicolor") / square / "apps" / (kAppId + ".png")).string());
  }
  for (const std::string& part : parts) EXPECT_TRUE(fs::is_regular_file(usr(part))) << part;
  // A package's files belong to root, so ordinary users start the programs by the permission for
  // others.
  for (const char* program : {"bin/bubblequiz", "bin/bubblequiz-server"})
    EXPECT_NE(fs::status(usr(program)).permissions() & fs::perms::others_exec, fs::perms::none) << program;
}

TEST_F(Installation, DebiansValidatorsAcceptTheDesktopEntryAndTheAppStreamData) {
  fs::path desktop = usr("share/applications/" + kAppId + ".desktop");
  CommandRun entry = runCommand("desktop-file-validate " + desktop.string());
  EXPECT_EQ(entry.code, 0) << entry.output;
  EXPECT_EQ(entry.output, "") << "hints and warnings too";
  fs::path metainfo = usr("share/metainfo/" + kAppId + ".metainfo.xml");
  // --no-net keeps the validator from looking up the links in the file, so the result does not
  // hang on a connection. Only the exit code counts here, while the desktop entry must also
  // produce no output.
  CommandRun appstream = runCommand("appstreamcli validate --no-net --pedantic " + metainfo.string());
  EXPECT_EQ(appstream.code, 0) << appstream.output;

  // The entry starts the installed program and shows the installed icon; the AppStream release is the
  // version the program reports.
  std::string text = readFile(desktop);
  // The line breaks on both sides make this match a whole line, so an Exec with further arguments
  // would fail.
  EXPECT_NE(text.find("\nExec=bubblequiz\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=" + kAppId + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nStartupWMClass=" + kAppId + "\n"), std::string::npos) << "the window's class" << text;
  CommandRun version = installedGame("--version");
  EXPECT_EQ(version.code, 0);
  // rfind from position 0 finding 0 means "starts with". The internal version's number after it is
  // left open.
  EXPECT_EQ(version.output.rfind("bubblequiz " BUBBLEQUIZ_VERSION " (internal version ", 0), 0u) << version.output;
  // The closing quote is part of the search, so 1.2 would not be satisfied by a release 1.20.
  EXPECT_NE(readFile(metainfo).find("<release version=\"" BUBBLEQUIZ_VERSION "\""), std::string::npos);
}

TEST_F(Installation, TheInstalledGamePlaysAFirstStartWithoutAServer) {
  fs::path dir = testsupport::freshFolder("installed-round");
  std::ofstream(dir / "round.script") << distributiontest::firstStartRound(1);
  std::ofstream(dir / "no-servers.json") << R"({"contentServerUrl":"","mediaServerUrl":"","marketServerUrl":""})";
  struct Case {
    std::string what, config;
    bool noAnswers;  // the shipped settings name the loopback's local server, which a developer may run
  };
  // The first case passes no --config, so the game has to find the settings installed with it. The
  // second replaces them with empty addresses.
  for (const Case& c : {Case{"shipped settings", "", false},
                        Case{"no server configured", " --config " + (dir / "no-servers.json").string(), true}}) {
    // The script waits for the language screen, which appears only while no language is stored.
    // Data left by the first case would send the second straight to the level screen.
    fs::remove_all(dir / "data");
    CommandRun round = installedGame("--headless --trace --autoplay R --seed 5 --data-dir " + (dir / "data").string() +
                                     " --script " + (dir / "round.script").string() + c.config);
    EXPECT_EQ(round.code, 0) << c.what << "\n" << round.output;
    // Without any server configured, no request may end well; with the shipped ones that depends
    // on what is running.
    if (c.noAnswers) {
      EXPECT_EQ(round.output.find(R"("outcome":"ok")"), std::string::npos) << round.output;
    }
  }
  fs::remove_all(dir);
}

TEST_F(Installation, TheInstalledGameReadsItsOwnDeploymentSettings) {
  fs::path settings = usr("share/bubblequiz/deployment.json");
  std::string text = readFile(settings);
  // Swaps only the address, whatever it was, and allows any number of blanks behind the colon.
  text = std::regex_replace(text, std::regex(R"("marketServerUrl": *"[^"]*")"),
                            R"("marketServerUrl": "http://127.0.0.1:9/installed")");
  // The text was read before this, as opening the file for writing empties it. The unnamed stream
  // closes at the end of the statement, so the game started next sees the whole file.
  std::ofstream(settings) << text;
  fs::path data = testsupport::freshFolder("installed-settings");
  // Scene 2 is the level screen, where the update check is made. Nothing has to answer: the trace
  // shows the address asked, and its "/installed" part can only come from the edited file.
  CommandRun run = installedGame("--headless --trace --seconds 0.5 --scene 2 --data-dir " + data.string());
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find(R"("url":"http://127.0.0.1:9/installed/VESKO001_MarketServer_JSON/GetVersion?)"),
            std::string::npos)
      << run.output;
  fs::remove_all(data);
}

TEST_F(Installation, TheInstalledServerExportsTheInstalledContent) {
  // Inside root_, so TearDown removes the export as well.
  fs::path folder = root_ / "export";
  CommandRun run = runCommand(usr("bin/bubblequiz-server").string() + " --export " + folder.string());
  ASSERT_EQ(run.code, 0) << run.output;
  // The export writes each answer to a file named like its request's path, so the list is read
  // from there.
  auto languages = nlohmann::json::parse(readFile(folder / "VESKO001_Zubrik_JSON/ListLanguages"));
  auto served = nlohmann::json::parse(readFile(usr("share/bubblequiz/generated/served-catalogue.json")));
  // The catalogue keeps its list under "languages" and the answer under "content". Comparing
  // parsed values leaves spacing and the order of keys out of it.
  EXPECT_EQ(languages["content"], served["languages"]);
  EXPECT_EQ(readFile(folder / "mobileimages/owl.png"), readFile(usr("share/bubblequiz/generated/media/owl.png")));
}

// Needs no Installation: CPack makes its own from the build folder, and the package goes to a
// folder of this test.
TEST(DebianPackage, DependsOnDebiansPackagesAndHoldsTheInstallation) {
  fs::path out = testsupport::freshFolder("deb");
  CommandRun pack =
      runCommand(BUBBLEQUIZ_CPACK " --config " + (kBuild / "CPackConfig.cmake").string() + " -B " + out.string());
  ASSERT_EQ(pack.code, 0) << pack.output;
  // The architecture is part of the file's name, so this expects a package built for amd64.
  fs::path deb = out / ("bubblequiz_" BUBBLEQUIZ_VERSION "_amd64.deb");
  ASSERT_TRUE(fs::exists(deb)) << pack.output;

  CommandRun fields = runCommand("dpkg-deb --field " + deb.string() + " Package Version Section Depends");
  ASSERT_EQ(fields.code, 0) << fields.output;
  EXPECT_NE(fields.output.find("Package: bubblequiz\n"), std::string::npos) << fields.output;
  EXPECT_NE(fields.output.find("Version: " BUBBLEQUIZ_VERSION "\n"), std::string::npos) << fields.output;
  EXPECT_NE(fields.output.find("Section: games\n"), std::string::npos) << fields.output;
  // The libraries are searched for with " (" behind the name, so each must come with a version
  // condition. The fonts need only be named.
  for (const char* package : {"fonts-comfortaa", "fonts-noto-core", "fonts-noto-color-emoji", "fonts-wqy-microhei",
                              "libsdl2-2.0-0 (", "libsdl2-image-2.0-0 (", "libsdl2-ttf-2.0-0 (",
                              "libsdl2-mixer-2.0-0 (", "libbox2d2 (", "libcurl4 (", "libcpp-httplib0.11 ("})
    EXPECT_NE(fields.output.find(package), std::string::npos) << package << "\n" << fields.output;

  CommandRun contents = runCommand("dpkg-deb --contents " + deb.string());
  ASSERT_EQ(contents.code, 0) << contents.output;
  // The line break ends the path: without it, "./usr/bin/bubblequiz" would also be found in the
  // server's line.
  for (std::string path : {"./usr/bin/bubblequiz\n", "./usr/bin/bubblequiz-server\n",
                           "./usr/share/applications/org.bubblequiz.game.desktop\n",
                           "./usr/share/metainfo/org.bubblequiz.game.metainfo.xml\n",
                           "./usr/share/icons/hicolor/48x48/apps/org.bubblequiz.game.png\n",
                           "./usr/share/bubblequiz/generated/served-catalogue.json\n"})
    EXPECT_NE(contents.output.find(path), std::string::npos) << path;
  fs::remove_all(out);
}

}  // namespace
