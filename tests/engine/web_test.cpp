// Web requests against a real HTTP server on 127.0.0.1, and local file URLs.
#include "engine/io/web.h"
#include "support/gzipped.h"
#include "support/temp_folder.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/io/files.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using engine::Web;
using engine::WebRequest;
using engine::WebSettings;

namespace {

// Answers `text` gzipped, and only to a request that asks for gzip.
httplib::Server::Handler gzipAnswer(const std::string& text) {
  // The text is packed once, when the handler is made, and the handler keeps the packed bytes for
  // each request it answers.
  return [packed = testsupport::gzipped(text)](const httplib::Request& req, httplib::Response& res) {
    // An absent header reads as empty text, so a client that does not ask for gzip gets a 406 and
    // its request fails. That is how the tests notice that gzip was not asked for.
    if (req.get_header_value("Accept-Encoding").find("gzip") == std::string::npos) {
      res.status = 406;
      return;
    }
    // This header tells the client to unpack the body. The content type is one that httplib does
    // not gzip itself, so the body is packed only once.
    res.set_header("Content-Encoding", "gzip");
    res.set_content(packed, "application/octet-stream");
  };
}

// 500 entries that differ only in their number, 17,890 characters in all. The tests compare it as
// plain text, so the comma after the last entry does no harm.
const std::string kCompressible = [] {
  std::string text;
  for (int i = 0; i < 500; ++i) text += R"({"language":"English","word":")" + std::to_string(i) + R"("},)";
  return text;
}();

// Runs a server on its own thread beside the test. The handlers that hold an answer back wait for
// release_, which is shared between threads and so is read and written under mutex_.
class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log().setQuiet(true);
    engine::log().clear();
    server_.Get("/hello",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("hello, world", "text/plain"); });
    // Sends back what the client called itself. A request without that header gets an empty body,
    // which is what the test of an empty agent expects.
    server_.Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      // The body is there to show that a client drops it when the status is an error.
      res.set_content("nothing here", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // Sent with its length announced, whereas /big-chunked sends as many bytes without saying
      // how many will come.
      res.set_content(std::string(std::size_t{64} * 1024, 'b'), "application/octet-stream");
    });
    server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
        const std::string chunk(4096, 'c');
        // 16 chunks of 4096 bytes are 65,536, the same 64 KiB as /big.
        for (int i = 0; i < 16; ++i) sink.write(chunk.data(), chunk.size());
        sink.done();
        return true;
      });
    });
    // Promises a thousand bytes and hangs up after ten.
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(1000, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // httplib calls this until all thousand bytes are sent. The second call comes at offset 10
        // and returns false, which makes it give up the connection.
        return offset == 0 && sink.write("0123456789", 10);
      });
    });
    // Answers only when the test lets it go (or after two seconds), so a slow server never holds up
    // the end of a test.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      // Waiting lets go of the mutex, so TearDown can take it to set release_. If that is already
      // set, the wait ends at once.
      released_.wait_for(lock, std::chrono::seconds(2), [this] { return release_; });
      res.set_content("late", "text/plain");
    });
    // Sends one chunk, then holds the rest back like /slow. Of a type httplib does not gzip, since its
    // compressor would hold the first chunk back until the end.
    server_.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
        // Called again after this chunk with an offset of 11, and only then does it wait.
        if (offset == 0) return sink.write("first part,", 11);
        std::unique_lock lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(2), [this] { return release_; });
        sink.done();
        return true;
      });
    });
    server_.Get("/gzip", gzipAnswer(kCompressible));
    // A megabyte that packs into about a kilobyte.
    server_.Get("/gzip-bomb", gzipAnswer(std::string(std::size_t{1} << 20, 'z')));
    // The system picks a free port, so test runs side by side do not get in each other's way.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // The socket already listens, so requests wait in its queue until the loop accepts them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void TearDown() override {
    {
      // Set under the lock, so that a handler cannot check release_, miss the change and then
      // sleep through the notification.
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
    // The handlers are let go first, or stopping would wait for them to run out their two seconds.
    // stop() ends the listening loop, without which join() would not return.
    server_.stop();
    thread_.join();
    // A test may have directed the trace to a stream of its own, which ends with the test.
    engine::trace().setOutput(nullptr);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // Polls the way a frame does, a bounded number of times.
  static void pollUntilDone(Web& web, const WebRequest& request) {
    // Waits at least four seconds before giving up, longer than the two that the slow handlers
    // hold an answer. Giving up is not reported here, so a test has to check isDone() itself.
    for (int i = 0; i < 800 && !request.isDone(); ++i) {
      web.poll();
      if (!request.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

TEST_F(WebTest, AnAnswerIsReadInFull) {
  Web web;
  const auto request = web.get(url("/hello"));
  // get() only hands the request over; however quick the server is, it is not done before a poll.
  EXPECT_FALSE(request->isDone());
  pollUntilDone(web, *request);
  ASSERT_TRUE(request->isDone());
  EXPECT_FALSE(request->failed());
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->text(), "hello, world");
  EXPECT_EQ(request->bytes(), "hello, world");
  EXPECT_EQ(request->status(), 200);
  EXPECT_EQ(request->bytesReceived(), 12u);
  EXPECT_EQ(request->url(), url("/hello"));
}

TEST_F(WebTest, AnErrorStatusKeepsNoBody) {
  Web web;
  const auto request = web.get(url("/missing"));
  pollUntilDone(web, *request);
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->failed());
  // The status stays readable after a failure, while the body and its byte count are dropped.
  EXPECT_EQ(request->status(), 404);
  EXPECT_NE(request->error().find("404"), std::string::npos) << request->error();
  EXPECT_EQ(request->text(), "");
  EXPECT_EQ(request->bytesReceived(), 0u);
}

TEST_F(WebTest, ABrokenTransferFailsWithNothingKept) {
  Web web;
  const auto request = web.get(url("/broken"));
  pollUntilDone(web, *request);
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->failed());
  // Ten bytes did arrive before the connection ended; a failed request does not show them.
  EXPECT_EQ(request->bytes(), "");
  EXPECT_EQ(request->bytesReceived(), 0u);
}

TEST_F(WebTest, ASlowAnswerFailsAfterTheTimeLimit) {
  // Shorter than the two seconds after which the server would answer anyway, so it is the limit
  // that ends the request.
  Web web(WebSettings{.timeoutSeconds = 0.5});
  const auto request = web.get(url("/slow"));
  pollUntilDone(web, *request);
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->failed());
  EXPECT_EQ(request->text(), "");
  EXPECT_NE(request->error().find("0.5 s"), std::string::npos) << request->error();
}

TEST_F(WebTest, TheUserAgentIsTheOneGivenOrNone) {
  for (const std::string agent : {"bubblequiz", ""}) {
    Web web(WebSettings{.userAgent = agent});
    const auto request = web.get(url("/agent"));
    pollUntilDone(web, *request);
    EXPECT_EQ(request->text(), agent);
  }
}

TEST_F(WebTest, ARequestsOwnTimeLimitHoldsOnlyWhenShorter) {
  Web web(WebSettings{.timeoutSeconds = 30});
  // The second argument is in seconds, and the shorter of the two limits counts: 0.4 against 30
  // here, 0.3 against 60 below. The error names the limit that applied.
  const auto request = web.get(url("/slow"), 0.4);
  pollUntilDone(web, *request);
  EXPECT_TRUE(request->failed());
  EXPECT_NE(request->error().find("0.4 s"), std::string::npos) << request->error();

  Web hasty(WebSettings{.timeoutSeconds = 0.3});
  const auto patient = hasty.get(url("/slow"), 60);
  pollUntilDone(hasty, *patient);
  EXPECT_NE(patient->error().find("0.3 s"), std::string::npos) << patient->error();
}

TEST_F(WebTest, AnAnswerAboveTheCapFailsWithNothingKept) {
  // One answer announces its length and the other does not, so a cap that looked only at the
  // announced length would let the second through.
  for (const char* path : {"/big", "/big-chunked"}) {
    SCOPED_TRACE(path);
    Web web(WebSettings{.maxAnswerBytes = 10000});
    const auto request = web.get(url(path));
    pollUntilDone(web, *request);
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->failed());
    EXPECT_NE(request->error().find("larger than 10000"), std::string::npos) << request->error();
    EXPECT_EQ(request->bytes(), "");
  }
}

TEST_F(WebTest, AGzippedAnswerIsAskedForAndReadDecoded) {
  Web web;
  const auto request = web.get(url("/gzip"));
  pollUntilDone(web, *request);
  ASSERT_TRUE(request->isDone());
  // The server refuses a request that does not ask for gzip, so success shows that it was asked
  // for, and the equal text below that it was unpacked.
  EXPECT_FALSE(request->failed()) << request->error();
  EXPECT_EQ(request->text(), kCompressible);
}

// The cap holds what the answer decodes to, not the few bytes that came.
TEST_F(WebTest, AGzippedAnswerAboveTheCapFails) {
  // Far above the size of the packed answer and far below the megabyte it unpacks to, so only a
  // count of decoded bytes can trip it.
  Web web(WebSettings{.maxAnswerBytes = 100000});
  const auto request = web.get(url("/gzip-bomb"));
  pollUntilDone(web, *request);
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->failed());
  EXPECT_NE(request->error().find("larger than 100000"), std::string::npos) << request->error();
  EXPECT_EQ(request->bytes(), "");
}

TEST_F(WebTest, AnAnswerExactlyAtTheCapIsKept) {
  // Exactly the 65,536 bytes that the server sends: the cap is the largest size allowed, not the
  // first one refused.
  Web web(WebSettings{.maxAnswerBytes = std::size_t{64} * 1024});
  const auto request = web.get(url("/big-chunked"));
  pollUntilDone(web, *request);
  ASSERT_TRUE(request->isDone());
  EXPECT_FALSE(request->failed()) << request->error();
  EXPECT_EQ(request->bytesReceived(), 64u * 1024);
}

TEST_F(WebTest, AFinishedRequestIsTraced) {
  std::ostringstream out;
  engine::trace().setOutput(&out);
  // Half a second is enough for the first two answers and too short for /slow, so the loop gives
  // one event of each outcome.
  Web web(WebSettings{.timeoutSeconds = 0.5});
  for (const char* path : {"/hello", "/missing", "/slow"}) {
    const auto request = web.get(url(path));
    pollUntilDone(web, *request);
  }
  std::vector<nlohmann::json> events;
  std::istringstream lines(out.str());
  // The trace holds one JSON object a line, in the order in which the requests finished. Each
  // request is polled to its end before the next is made, so that order is the order of the paths.
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(events.size(), 3u);
  // Path, outcome, status and bytes. A timed-out request never got an answer, so its status is 0.
  const std::tuple<const char*, const char*, int, int> expected[] = {
      {"/hello", "ok", 200, 12}, {"/missing", "error", 404, 0}, {"/slow", "timeout", 0, 0}};
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& [path, outcome, status, bytes] = expected[i];
    EXPECT_EQ(events[i]["event"], "request");
    EXPECT_EQ(events[i]["url"], url(path));
    EXPECT_EQ(events[i]["outcome"], outcome);
    EXPECT_EQ(events[i]["status"], status);
    EXPECT_EQ(events[i]["bytes"], bytes);
  }
}

TEST_F(WebTest, ReleasingARequestMidTransferCancelsIt) {
  Web web;
  auto request = web.get(url("/trickle"));
  // Polls until the first chunk is in. What has arrived can be read before the request is done,
  // and the server holds back the rest, so the request is still running when it is released.
  for (int i = 0; i < 800 && request->bytesReceived() == 0; ++i) {
    web.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(request->text(), "first part,");
  ASSERT_FALSE(request->isDone());
  // The test owns the request, and destroying it is what cancels the transfer. The poll after it
  // runs with the request already gone.
  request.reset();
  web.poll();
  // A caller that stops waiting is the only one to know the answer never came: the log says so.
  const std::vector<std::string> lines = engine::log().lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(url("/trickle")), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("11 bytes"), std::string::npos) << lines[0];

  // The same Web goes on serving after a cancelled transfer.
  const auto next = web.get(url("/hello"));
  pollUntilDone(web, *next);
  EXPECT_EQ(next->text(), "hello, world");
}

TEST_F(WebTest, RequestsOutlivingTheWebEndAsFailed) {
  // Declared outside the block, so both requests are still there when the Web is destroyed at its
  // end. The running one is then ended as failed, while the finished one keeps its answer.
  std::unique_ptr<WebRequest> running;
  std::unique_ptr<WebRequest> finished;
  {
    Web web;
    finished = web.get(url("/hello"));
    pollUntilDone(web, *finished);
    running = web.get(url("/slow"));
    // One poll, so that the transfer is under way and not just waiting when the Web goes.
    web.poll();
  }
  ASSERT_TRUE(running->isDone());
  EXPECT_TRUE(running->failed());
  EXPECT_EQ(finished->text(), "hello, world");
  // Requests are released here with no Web left, so their destruction must not need one.
  running.reset();
  finished.reset();
}

// Needs no server: the requests here are for files in a temporary folder, or for URLs that cannot
// be fetched at all.
class LocalUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testsupport::freshFolder("web");
    file_ = folder_ / "kedi.ogg";
    // The length is given because the text holds a zero byte, at which it would otherwise end
    // after four characters.
    ASSERT_TRUE(engine::Files::writeAllBytes(file_, std::string("OggS\0\x01sound", 11)));
    engine::log().setQuiet(true);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path file_;
};

TEST_F(LocalUrlTest, ThreeAndFourSlashesReadTheSameFileAtTheNextPoll) {
  Web web;
  // The path itself begins with a slash, so these prefixes give three and four slashes.
  for (const std::string& url : {"file://" + file_.string(), "file:///" + file_.string()}) {
    SCOPED_TRACE(url);
    const auto request = web.get(url);
    EXPECT_FALSE(request->isDone());
    // A local file is read at the first poll after get(), so no waiting loop is needed, but it is
    // not there before that poll.
    web.poll();
    ASSERT_TRUE(request->isDone());
    EXPECT_FALSE(request->failed()) << request->error();
    EXPECT_EQ(request->bytes(), std::string("OggS\0\x01sound", 11));
    EXPECT_EQ(request->bytesReceived(), 11u);
  }
}

TEST_F(LocalUrlTest, BadLocalUrlsFail) {
  // A file that is not there, a folder, two slashes, five slashes, a scheme other than the two
  // used elsewhere, and text without one. The path brings one slash of its own.
  const std::string cases[] = {
      "file://" + (folder_ / "absent.ogg").string(),
      "file://" + folder_.string(),
      "file:/" + file_.string(),
      "file:////" + file_.string(),
      "ftp://127.0.0.1" + file_.string(),
      "no scheme at all",
  };
  Web web;
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    const auto request = web.get(url);
    // get() does not reject a bad URL itself. The failure arrives with the next poll, so a caller
    // handles it in the same place as other failures.
    EXPECT_FALSE(request->isDone());
    web.poll();
    ASSERT_TRUE(request->isDone());
    EXPECT_TRUE(request->failed());
    EXPECT_EQ(request->bytes(), "");
  }
}

TEST_F(LocalUrlTest, AFileAboveTheCapFails) {
  // The file has 11 bytes, one more than allowed, so the cap holds for local files as it does for
  // answers from a server.
  Web web(WebSettings{.maxAnswerBytes = 10});
  const auto request = web.get("file://" + file_.string());
  web.poll();
  ASSERT_TRUE(request->isDone());
  EXPECT_TRUE(request->failed());
}

}  // namespace
