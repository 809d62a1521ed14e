// The level screen's update dialog on its real layout, against the local server and servers of the test's
// own over real HTTP: when it slides in, what it asks for each store, what a failed check leaves, once a
// run, and where its update button sends the family. This build's internal version is 7 in every test.
#include "menus_run.h"

#include "shared/exit_dialog.h"
#include "support/server_process.h"

#include <httplib.h>

#include <thread>

namespace menustest {
namespace {

using tools_test::ServerProcess;

constexpr float kWaitingHeight = 1500;  // where the layout puts the dialog while it waits
// Serves twice: as the fragment that picks market requests out of the trace, and as the route that
// the test's own server answers on.
const std::string kMarketPath = "/VESKO001_MarketServer_JSON/GetVersion";

// Opens the level screen with every server at `port` and the build at version 7. The one-second time limit
// ends every request within a second, so three seconds always see the answer and a full slide (1.2 s).
void openLevelScreen(MenuRun& run, int port, const std::string& moreSettings = "") {
  // Content and market server share one base address, so whatever listens on `port` gets both
  // kinds of request. `moreSettings` is pasted in raw after the last value, so it has to begin
  // with a comma, as in ,"androidStore":"maker-store".
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  run.useDeployment(R"({"contentServerUrl":")" + base + R"(","marketServerUrl":")" + base +
                    R"(","minimumSystemLevel":23,"requestTimeoutSeconds":1)" + moreSettings + "}");
  run.open(2, {language("en", 4)});
  // Set after open(), because open() starts the game, and before the caller runs further frames,
  // so that the answer is compared with 7.
  run.session().build.internalVersion = 7;
}

// kWaitingHeight while the dialog waits, 0 once it has slid in fully, and something in between
// while it moves.
float dialogHeight(MenuRun& run) { return run.get("#updateDialog").localPosition().y; }
// Counts requests whatever their outcome, so a failed or timed-out one is included.
int marketRequests(MenuRun& run) { return run.traced({"\"request\"", kMarketPath}); }

// Pins down how the published text is read as well as the comparison. Spaces around the number and
// one leading plus are accepted, so " +8 " counts as 8 and beats 7. "8a" and "+-8" are not numbers
// and "-8" is below 7, so the dialog stays where it is.
TEST(UpdateDialog, SlidesInOnlyWhenThePublishedVersionIsNewer) {
  struct Case {
    std::string published;
    bool slidesIn;
  };
  const std::vector<Case> cases = {{"8", true},  {"7", false},  {"6", false},  {" +8 ", true},
                                   {" 9", true}, {"-8", false}, {"8a", false}, {"+-8", false}};
  for (const Case& c : cases) {
    // The version is a command-line option of the server, so each case needs a server process of
    // its own.
    ServerProcess server({"--market-version", c.published});
    MenuRun run("update-versions");
    openLevelScreen(run, server.port());
    run.runFor(3);
    // One request is expected even where nothing slides in. That shows the dialog stayed away
    // because of the version and not because nobody asked.
    EXPECT_EQ(marketRequests(run), 1) << c.published;
    // Compared exactly: the slide has to land on 0 itself, and a dialog that was not called must
    // not have moved at all.
    EXPECT_EQ(dialogHeight(run), c.slidesIn ? 0 : kWaitingHeight) << "\"" << c.published << "\"";
    EXPECT_EQ(run.session().updateDialogShown, c.slidesIn) << c.published;
    EXPECT_EQ(run.get("UpdateBackdrop").activeSelf(), c.slidesIn) << c.published;
    // The waiting dialog is active too; it is parked out of the way rather than switched off. Its
    // height therefore tells whether it is shown, and activeInTree() does not until it has been
    // closed.
    EXPECT_TRUE(run.get("#updateDialog").activeInTree());
  }
}

// The androidStore setting matters on Android alone: a desktop build set to "maker-store" sends
// the same query as one set to "google-play". Only Android with the maker's store swaps minsdk for
// udid.
TEST(UpdateDialog, AsksWithTheQueryItsStoreNeeds) {
  struct Case {
    engine::Platform platform;
    std::string androidStore, query;
  };
  const std::vector<Case> cases = {
      {engine::Platform::Desktop, "google-play", "?package=org.bubblequiz.game&minsdk=23"},
      {engine::Platform::Desktop, "maker-store", "?package=org.bubblequiz.game&minsdk=23"},
      {engine::Platform::Android, "google-play", "?package=org.bubblequiz.game&minsdk=23"},
      {engine::Platform::Android, "maker-store", "?package=org.bubblequiz.game&udid=0"},
      {engine::Platform::Ios, "google-play", "?package=org.bubblequiz.game&minsdk=23"},
  };
  // Version 7 equals the build's, so no dialog gets in the way. One server can serve all cases,
  // since each run is checked against its own trace.
  ServerProcess server({"--market-version", "7"});
  for (const Case& c : cases) {
    MenuRun run("update-query", c.platform);
    openLevelScreen(run, server.port(), R"(,"androidStore":")" + c.androidStore + "\"");
    run.runFor(3);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + kMarketPath + c.query;
    // The closing quote after the URL makes the match exact at its end, so an extra query
    // parameter would fail the test.
    EXPECT_EQ(run.traced({"\"request\"", "\"url\":\"" + url + "\"", "\"outcome\":\"ok\""}), 1)
        << engine::platformName(c.platform) << " " << c.androidStore << "\n"
        << run.trace();
    EXPECT_TRUE(run.session().mayEndItself) << engine::platformName(c.platform);
  }
}

TEST(UpdateDialog, ABrowserBuildAsksNothingShowsNothingAndCannotEndItself) {
  // 99 would bring the dialog in on the other platforms, and the server is reachable, so the
  // silence can only come from the platform.
  ServerProcess server({"--market-version", "99"});
  MenuRun run("update-web", engine::Platform::Web);
  openLevelScreen(run, server.port());
  run.runFor(3);
  EXPECT_EQ(marketRequests(run), 0);
  EXPECT_EQ(dialogHeight(run), kWaitingHeight);
  EXPECT_FALSE(run.session().mayEndItself);
}

// Each server would publish 99 if its answer got through, so a dialog here would mean that a
// failed request had been read as an answer. A failure must also leave mayEndItself set, as a
// successful check does.
TEST(UpdateDialog, AFailedRequestShowsNothing) {
  struct Case {
    std::vector<std::string> serverOptions;
    std::string outcome;
  };
  const std::vector<Case> cases = {{{"--fail-market", "404"}, "error"},
                                   {{"--fail-market", "drop"}, "error"},
                                   {{"--delay-market", "30"}, "timeout"}};  // ended by the one-second limit
  for (const Case& c : cases) {
    std::vector<std::string> options = c.serverOptions;
    options.insert(options.end(), {"--market-version", "99"});
    ServerProcess server(options);
    MenuRun run("update-failure");
    openLevelScreen(run, server.port());
    run.runFor(3);
    EXPECT_EQ(run.traced({"\"request\"", kMarketPath, "\"outcome\":\"" + c.outcome + "\""}), 1)
        << c.serverOptions[0] << "\n"
        << run.trace();
    EXPECT_EQ(dialogHeight(run), kWaitingHeight) << c.serverOptions[0];
    EXPECT_FALSE(run.session().updateDialogShown) << c.serverOptions[0];
    EXPECT_TRUE(run.session().mayEndItself) << c.serverOptions[0];
  }
}

// Answers that no server of ours sends, from a tiny server of the test's own.
TEST(UpdateDialog, AnAnswerWithoutAPublishedVersionShowsNothing) {
  // All of these arrive as successful HTTP responses, so the trace says "ok" and only the reading
  // of the body can reject them. In the last one the version is a bare JSON number: 99 is above 7,
  // yet it is not taken, because the version is expected as a string.
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"garbage", "<html><body>Service Unavailable</body></html>"},
      {"no content", R"({"resultCode":"1","resultText":"unknown package"})"},
      {"empty content", R"({"resultCode":"0","resultText":"OK","content":null})"},
      {"no version", R"({"resultCode":"0","resultText":"OK","content":{"versionPublic":"9.0"}})"},
      {"a number", R"({"resultCode":"0","resultText":"OK","content":{"versionInternal":99}})"},
  };
  for (const auto& answer : answers) {
    const std::string& what = answer.first;
    const std::string& body = answer.second;
    httplib::Server market;
    // The handler runs on the serving thread and holds `body` by reference. That works because
    // `body` refers into `answers`, which outlives the thread.
    market.Get(kMarketPath,
               [&body](const httplib::Request&, httplib::Response& r) { r.set_content(body, "application/json"); });
    // Binding comes before the thread starts, so the port is known and already open when the game
    // is pointed at it.
    int port = market.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { market.listen_after_bind(); });
    {
      // The inner scope ends the game before the server is stopped, so no run outlives the server
      // it talks to.
      MenuRun run("update-answer");
      openLevelScreen(run, port);
      run.runFor(3);
      // These checks are EXPECT and not ASSERT on purpose: an early return would skip stop() and
      // join(), and destroying a std::thread that is still joinable ends the whole test program.
      EXPECT_EQ(run.traced({"\"request\"", kMarketPath, "\"outcome\":\"ok\""}), 1) << what;
      EXPECT_EQ(dialogHeight(run), kWaitingHeight) << what;
      EXPECT_FALSE(run.session().updateDialogShown) << what;
    }
    // stop() makes listen_after_bind() return; without it join() would wait for ever.
    market.stop();
    serving.join();
  }
}

TEST(UpdateDialog, ASecondStartOfTheLevelScreenAsksAgainButDoesNotSlideAgain) {
  ServerProcess server({"--market-version", "8"});
  MenuRun run("update-once");
  openLevelScreen(run, server.port());
  run.runFor(3);
  ASSERT_EQ(dialogHeight(run), 0);
  // The dialog has to be closed first, since its backdrop would swallow the tap on the level.
  run.tap("#updateDialog/CloseButton");
  run.tap("#canvas/Level1");
  run.frames(2);
  ASSERT_EQ(run.scene(), 3);
  run.runtime().loadScene(2);
  run.frames(1);
  ASSERT_EQ(run.scene(), 2);
  run.runFor(3);
  // Two in total, one for each start of the screen. The published 8 is still newer than 7, so what
  // keeps the dialog waiting this time is that this run has already shown it.
  EXPECT_EQ(marketRequests(run), 2);
  EXPECT_EQ(dialogHeight(run), kWaitingHeight);
  EXPECT_TRUE(run.session().mayEndItself);
}

TEST(UpdateDialog, WhileItIsShownTheScreenBehindItTakesNoTap) {
  ServerProcess server({"--market-version", "8"});
  MenuRun run("update-backdrop");
  openLevelScreen(run, server.port());
  // Steps single frames to catch the dialog just after it starts to move. The 600-frame bound ends
  // the loop if it never does.
  for (int frame = 0; frame < 600 && dialogHeight(run) == kWaitingHeight; ++frame) run.frames(1);
  run.frames(2);
  // A height of 0 would mean the slide was already over, and the backdrop check below would no
  // longer be about the time during the slide.
  ASSERT_GT(dialogHeight(run), 0) << "not sliding in";
  EXPECT_TRUE(run.get("UpdateBackdrop").activeSelf()) << "no backdrop while it slides in";
  run.runFor(2);
  for (const char* behind : {"#canvas/Level1", "#canvas/MarketButton", "#canvas/LanguageButton"}) {
    run.tap(behind);
    run.frames(2);
    EXPECT_EQ(run.scene(), 2) << behind;
  }
  run.tap("#updateDialog/CloseButton");
  EXPECT_FALSE(run.get("UpdateBackdrop").activeSelf());
  // The same tap that did nothing above now opens the level, which proves that the backdrop held
  // it back and not a dead button.
  run.tap("#canvas/Level1");
  run.frames(2);
  EXPECT_EQ(run.scene(), 3);
}

TEST(UpdateDialog, TheUpdateButtonSendsTheFamilyToTheBuildsStoreAndTheDialogStays) {
  struct Case {
    engine::Platform platform;
    std::string androidStore;
    // A pointer to member, so each case names which of the deployment's addresses is expected
    // while the address itself is read from the running session.
    std::string content::Deployment::*page;  // null: the maker's store application
  };
  const std::vector<Case> cases = {
      {engine::Platform::Desktop, "maker-store", &content::Deployment::productUrl},
      {engine::Platform::Android, "google-play", &content::Deployment::playStoreUrl},
      {engine::Platform::Ios, "google-play", &content::Deployment::appStoreUrl},
      {engine::Platform::Android, "maker-store", nullptr},
  };
  ServerProcess server({"--market-version", "8"});
  for (const Case& c : cases) {
    MenuRun run("update-store", c.platform);
    openLevelScreen(run, server.port(), R"(,"androidStore":")" + c.androidStore + "\"");
    run.runFor(3);
    ASSERT_EQ(dialogHeight(run), 0) << engine::platformName(c.platform);
    if (c.platform == engine::Platform::Desktop) run.screenshot("update-dialog");
    run.tap("#updateDialog/UpdateButton");
    // Adding the two counts checks both ways out at once: neither a web page nor an application
    // may open until the gate is answered.
    EXPECT_EQ(run.traced({"\"open-url\""}) + run.traced({"\"launch-package\""}), 0) << "not before the gate";
    run.answerGate(MenuRun::kLinkGate);
    const content::Deployment& deployment = run.session().deployment;
    if (c.page) {
      EXPECT_EQ(run.traced({"\"open-url\"", "\"url\":\"" + deployment.*c.page + "\""}), 1) << run.trace();
      EXPECT_EQ(run.traced({"\"launch-package\""}), 0);
    } else {
      // No device here can start another application: the button does nothing else.
      EXPECT_EQ(run.traced({"\"launch-package\"", "\"package\":\"" + deployment.storePackageName + "\"",
                            "\"launched\":false"}),
                1)
          << run.trace();
      EXPECT_EQ(run.traced({"\"open-url\""}), 0);
    }
    // Going to the store does not close the dialog; it stays fully in view until its own close
    // button is tapped.
    EXPECT_EQ(dialogHeight(run), 0);
    run.tap("#updateDialog/CloseButton");
    EXPECT_FALSE(run.get("#updateDialog").activeInTree());
  }
}

TEST(UpdateDialog, TheMakersStoreApplicationIsStartedWhereTheDeviceHasIt) {
  ServerProcess server({"--market-version", "8"});
  MenuRun run("update-maker-store", engine::Platform::Android);
  openLevelScreen(run, server.port(), R"(,"androidStore":"maker-store","storePackageName":"org.example.shop")");
  std::vector<std::string> started;
  // Stands in for a device that has the application: returning true reports it as launched, which
  // the trace repeats as "launched":true. It is installed after openLevelScreen(), which creates
  // the app it is set on.
  run.runtime().app().setPackageLauncher([&started](const std::string& package) {
    started.push_back(package);
    return true;
  });
  run.runFor(3);
  run.tap("#updateDialog/UpdateButton");
  run.answerGate(MenuRun::kLinkGate);
  EXPECT_EQ(started, std::vector<std::string>{"org.example.shop"});
  EXPECT_EQ(run.traced({"\"launch-package\"", "\"package\":\"org.example.shop\"", "\"launched\":true"}), 1);
}

// Tries the ways out of the gate in turn: a wrong answer, its close button, the back key and the
// right answer. Only the last may open the store, and the update dialog must survive each of them.
TEST(UpdateDialog, TheStoreOpensOnlyBehindTheParentsGateAndTheChildCanStillClose) {
  ServerProcess server({"--market-version", "8"});
  MenuRun run("update-gate");
  openLevelScreen(run, server.port());
  run.runFor(3);
  ASSERT_EQ(dialogHeight(run), 0);
  auto storeOpened = [&] { return run.traced({"\"open-url\""}); };

  run.tap("#updateDialog/UpdateButton");
  run.frames(2);
  ASSERT_TRUE(run.linkGateShown());
  run.screenshot("update-gate");
  run.answerGate(MenuRun::kLinkGate, false);
  EXPECT_FALSE(run.linkGateShown()) << "a wrong answer closes the gate";
  EXPECT_EQ(storeOpened(), 0);
  EXPECT_TRUE(run.get("#updateDialog").activeInTree()) << "and leaves the dialog";

  run.tap("#updateDialog/UpdateButton");
  run.frames(1);
  run.tap("GateLayer/ParentsGateDialog/Panel/Close");
  run.frames(1);
  EXPECT_FALSE(run.linkGateShown());
  run.tap("#updateDialog/UpdateButton");
  run.frames(1);
  // One press closes one layer, the topmost. With the gate open that is the gate, so the update
  // dialog below must still be there.
  run.back();
  run.frames(1);
  EXPECT_FALSE(run.linkGateShown()) << "the back key closes the gate first";
  EXPECT_TRUE(run.get("#updateDialog").activeInTree());
  EXPECT_EQ(storeOpened(), 0);

  run.tap("#updateDialog/UpdateButton");
  run.frames(1);
  run.answerGate(MenuRun::kLinkGate);
  EXPECT_EQ(storeOpened(), 1);
  EXPECT_FALSE(run.linkGateShown());
  run.back();
  run.frames(1);
  EXPECT_FALSE(run.get("#updateDialog").activeInTree()) << "then the update dialog";
  // The press that closed the update dialog is used up by it and must not open the exit dialog as
  // well.
  EXPECT_FALSE(run.get("#exitDialog").get<shared::ExitDialog>()->shown());
}

}  // namespace
}  // namespace menustest
