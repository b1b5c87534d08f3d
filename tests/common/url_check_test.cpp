// The web-address check against a tiny HTTP server of the test's own on 127.0.0.1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "common/net/url_check.h"

namespace velmor::common {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A socket bound to 127.0.0.1 on a port the system picks; -1 when that fails.
int BoundLoopbackSocket(uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    close(fd);
    return -1;
  }
  port = ntohs(addr.sin_port);
  return fd;
}

// Answers one connection at a time by the request's path:
//   /ok 200, /missing 404, /moved 301 to /ok, /slow never answers (holds the connection until
//   the client gives up), anything but GET 405.
// The thread ends by itself once stopped or after a fixed life, whichever comes first; every
// wait is bounded.
class TinyHttpServer {
 public:
  TinyHttpServer() {
    listener_ = BoundLoopbackSocket(port_);
    if (listener_ >= 0 && listen(listener_, 8) == 0) thread_ = std::thread([this] { Run(); });
  }
  ~TinyHttpServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  bool Running() const { return thread_.joinable(); }
  // How many clients of /slow hung up while the server was still holding them silent.
  int SlowClientsGaveUp() const { return slowClientsGaveUp_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  static constexpr auto kLife = 60s;      // the server never outlives a stuck test by more
  static constexpr auto kHoldSlow = 5s;   // ten times the limit the test passes

  // Waits up to `wait` for fd to become readable; false on time-out, stop or error.
  bool Readable(int fd, std::chrono::milliseconds wait) const {
    const auto until = Clock::now() + wait;
    while (!stop_ && Clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      const int r = poll(&p, 1, 50);
      if (r > 0) return true;
      if (r < 0 && errno != EINTR) return false;
    }
    return false;
  }

  // The request head, up to the blank line (bounded in size and time).
  std::string ReadHead(int fd) const {
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
      if (!Readable(fd, 2000ms)) break;
      const ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      head.append(buf, static_cast<size_t>(n));
    }
    return head;
  }

  static void Send(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
      const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  static std::string Response(const std::string& status, const std::string& extra = {}) {
    const std::string body = status + "\n";
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
  }

  void Serve(int fd) {
    const std::string head = ReadHead(fd);
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd == std::string::npos ? head.size() : lineEnd);
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return;
    const std::string method = line.substr(0, sp1);
    const std::string path = line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (method != "GET") {
      Send(fd, Response("405 Method Not Allowed"));
    } else if (path == "/ok") {
      Send(fd, Response("200 OK"));
    } else if (path == "/moved") {
      Send(fd, Response("301 Moved Permanently", "Location: /ok\r\n"));
    } else if (path == "/slow") {
      // Say nothing; wait until the client hangs up (recv sees the end) or the hold is over,
      // and note which came first.
      char buf[256];
      while (Readable(fd, kHoldSlow)) {
        if (recv(fd, buf, sizeof buf, 0) <= 0) {
          ++slowClientsGaveUp_;
          break;
        }
      }
    } else {
      Send(fd, Response("404 Not Found"));
    }
  }

  void Run() {
    const auto end = Clock::now() + kLife;
    while (!stop_ && Clock::now() < end) {
      if (!Readable(listener_, 100ms)) continue;
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      Serve(client);
      close(client);
    }
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> slowClientsGaveUp_{0};
  std::thread thread_;
};

// A loopback port on which nothing listens: bound for a moment to learn a free number.
uint16_t ClosedLoopbackPort() {
  uint16_t port = 0;
  const int fd = BoundLoopbackSocket(port);
  if (fd >= 0) close(fd);
  return port;
}

TEST(UrlCheck, TrueExactlyForStatus200) {
  // A proxy from the environment would stand between the check and the loopback server.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    unsetenv(name);
  TinyHttpServer server;
  ASSERT_TRUE(server.Running());
  const uint16_t closed = ClosedLoopbackPort();
  ASSERT_NE(closed, 0);

  const struct {
    const char* what;
    std::string address;
    bool expected;
  } cases[] = {
      {"200", server.Url("/ok"), true},
      {"404", server.Url("/missing"), false},
      {"301 to a 200 is not followed", server.Url("/moved"), false},
      {"accepts and never answers", server.Url("/slow"), false},
      {"connection refused", "http://127.0.0.1:" + std::to_string(closed) + "/ok", false},
      {"unparsable", "http://127.0.0.1:99999999/ok", false},
      {"not an address at all", "::: not a url", false},
      {"empty", "", false},
      {"not a web scheme", "file:///etc/hostname", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(UrlRespondsOk(c.address, 500ms), c.expected) << c.address;
  }
  // The server answers one connection at a time, so once this is answered it has finished
  // with /slow: the check gave up on its own limit, long before the server's hold ran out.
  EXPECT_TRUE(UrlRespondsOk(server.Url("/ok"), 500ms));
  EXPECT_EQ(server.SlowClientsGaveUp(), 1);
}

}  // namespace
}  // namespace velmor::common
