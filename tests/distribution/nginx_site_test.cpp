// The README's nginx site, as the README writes it, in front of an export: Debian's nginx serves it on a
// free loopback port, a first start plays against it, its JSON answers come gzipped to a game that asks,
// and a 404 carries no cache header (a cache in front would keep a file published later missing).
#include "first_start.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

const fs::path kNginx = "/usr/sbin/nginx";

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The README's nginx site for an export (the block that serves /srv/bubblequiz; the web game's has its own).
std::string readmeSite() {
  const std::string readme = readFile(fs::path(BUBBLEQUIZ_SOURCE_DIR) / "README.md");
  const std::string opening = "```nginx\n";
  for (std::size_t start = readme.find(opening); start != std::string::npos; start = readme.find(opening, start + 1)) {
    const std::size_t end = readme.find("```", start + opening.size());
    if (end == std::string::npos) break;
    std::string block = readme.substr(start + opening.size(), end - start - opening.size());
    if (block.find("root /srv/bubblequiz;\n") != std::string::npos) return block;
  }
  return "";
}

// Replaces the one line that starts (after blanks) with `start` by `with`; false when there is none.
bool replaceLine(std::string& text, const std::string& start, const std::string& with) {
  std::size_t at = text.find("    " + start);
  if (at == std::string::npos) return false;
  text.replace(at, text.find('\n', at) - at, "    " + with);
  return true;
}

// The site with what only a deployment has put aside: a loopback port for the certificate's https, and the
// export's folder for /srv/bubblequiz. Everything that decides an answer stays as the README has it.
std::string siteOnLoopback(int port, const fs::path& exportFolder) {
  std::string site = readmeSite();
  const bool adapted = replaceLine(site, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(port) + ";") &&
                       replaceLine(site, "ssl_certificate ", "") && replaceLine(site, "ssl_certificate_key ", "") &&
                       replaceLine(site, "root /srv/bubblequiz;", "root " + exportFolder.string() + ";");
  return adapted ? site : "";
}

// A listening socket on a free loopback port, handed to nginx, which takes over inherited sockets named in
// its NGINX variable: so nginx needs no port chosen beforehand, and requests wait in the socket's queue
// until it takes them.
class LoopbackSocket {
 public:
  LoopbackSocket() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(socket_, 64) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;
  ~LoopbackSocket() { close(); }

  int port() const { return port_; }
  int descriptor() const { return socket_; }
  void close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
  }

 private:
  int socket_;
  int port_ = -1;
};

// nginx in the foreground, so that its master is the test's child and takes its one worker along when it
// ends (nginx 1.22 in one process, master_process off, crashes on an inherited socket); its temporary
// folders, logs and pid file in `dir`. The access log notes each answer's encoding and cache header.
class Nginx {
 public:
  explicit Nginx(const fs::path& dir) : dir_(dir), child_(startWithTheSocket()) {
    ::unsetenv("NGINX");
    // nginx holds the socket now; this copy would keep it listening after nginx were gone.
    socket_.close();
  }
  int port() const { return socket_.port(); }
  std::string errors() const { return readFile(dir_ / "error.log"); }
  std::string answers() const { return readFile(dir_ / "access.log"); }

 private:
  // Writes the configuration, hands the socket on, and gives the command line.
  std::vector<std::string> startWithTheSocket() const {
    const std::string folder = dir_.string();
    std::ofstream(dir_ / "nginx.conf")
        << "daemon off;\nworker_processes 1;\npid " << folder << "/nginx.pid;\nerror_log " << folder
        << "/error.log;\nevents { worker_connections 64; }\nhttp {\n"
        << "    include /etc/nginx/mime.types;\n    default_type application/octet-stream;\n"
        << "    log_format answers '$request_uri $status \"$sent_http_content_encoding\" "
           "\"$sent_http_cache_control\"';\n"
        << "    access_log " << folder << "/access.log answers;\n"
        << "    client_body_temp_path " << folder << "/body;\n    proxy_temp_path " << folder << "/proxy;\n"
        << "    fastcgi_temp_path " << folder << "/fastcgi;\n    uwsgi_temp_path " << folder << "/uwsgi;\n"
        << "    scgi_temp_path " << folder << "/scgi;\n"
        << siteOnLoopback(socket_.port(), dir_ / "export") << "}\n";
    ::setenv("NGINX", (std::to_string(socket_.descriptor()) + ";").c_str(), 1);
    // nginx writes nothing on its standard output, where the child's first line is awaited.
    return {"/bin/sh",
            "-c",
            "echo starting; exec \"$0\" \"$@\"",
            kNginx.string(),
            "-p",
            folder,
            "-c",
            (dir_ / "nginx.conf").string(),
            "-e",
            folder + "/error.log"};
  }

  fs::path dir_;
  LoopbackSocket socket_;
  testsupport::ChildProcess child_;
};

TEST(NginxSite, AFirstStartPlaysThroughTheReadmesSiteWithGzipAndNoCachedMisses) {
  if (!fs::exists(kNginx)) GTEST_SKIP() << "nginx is not installed (bash scripts/setup.sh installs it)";
  ASSERT_NE(siteOnLoopback(1, "/x"), "") << "the README's nginx site no longer has the lines this test puts "
                                            "aside (listen 443 ssl, the certificate, root /srv/bubblequiz)";
  const fs::path dir = testsupport::freshFolder("nginx-site");
  ASSERT_EQ(testsupport::runProgram("bubblequiz-server", "--export " + (dir / "export").string() +
                                                             " --content-version 12 --market-version 3")
                .code,
            0);
  Nginx nginx(dir);
  ASSERT_GT(nginx.port(), 0);
  httplib::Client client("127.0.0.1", nginx.port());
  client.set_read_timeout(10);
  client.set_decompress(false);
  const auto version = client.Get("/VESKO001_Zubrik_JSON/GetVersion", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(version) << httplib::to_string(version.error()) << nginx.errors();

  const std::string base = "http://127.0.0.1:" + std::to_string(nginx.port());
  const testsupport::CommandRun round = distributiontest::playFirstStart(dir, base);
  EXPECT_EQ(round.code, 0) << round.output << nginx.errors();
  distributiontest::expectEveryRequestAnswered(round, base);
  EXPECT_EQ(readFile(dir / "data" / "categories_12.txt"), readFile(dir / "export/VESKO001_Zubrik_JSON/ListLanguages"));
  // The game asked for gzip and took the catalogue packed.
  EXPECT_NE(nginx.answers().find("/VESKO001_Zubrik_JSON/ListLanguages 200 \"gzip\" \"no-cache\""), std::string::npos)
      << nginx.answers();

  for (const std::string path : {"/VESKO001_Zubrik_JSON/GetVersion", "/VESKO001_Zubrik_JSON/ListLanguages",
                                 "/VESKO001_MarketServer_JSON/GetVersion?package=org.bubblequiz.game&minsdk=21"}) {
    const auto answer = client.Get(path, {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 200) << path;
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json; charset=utf-8") << path;
    EXPECT_EQ(answer->get_header_value("Content-Encoding"), "gzip") << path;
    EXPECT_TRUE(answer->body.starts_with("\x1f\x8b")) << path;
    EXPECT_EQ(answer->get_header_value("Vary"), "Accept-Encoding") << path;
    EXPECT_EQ(answer->get_header_value("Cache-Control"), "no-cache") << path;
  }
  const auto picture = client.Get("/mobileimages/owl.png");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(picture->get_header_value("Cache-Control"), "public, max-age=86400");
  for (const std::string path : {"/mobileimages/published-later.png", "/anything-else"}) {
    const auto missing = client.Get(path);
    ASSERT_TRUE(missing) << path;
    EXPECT_EQ(missing->status, 404) << path;
    EXPECT_FALSE(missing->has_header("Cache-Control")) << path << ": " << missing->get_header_value("Cache-Control");
  }
  fs::remove_all(dir);
}

}  // namespace
