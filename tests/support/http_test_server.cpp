#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace velmor::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kLife = 120s;  // the server never outlives a stuck test by more

// Binding to port 0 lets the kernel choose a free port, and getsockname reads back the number it
// chose. On any failure the socket is closed and -1 is returned with port untouched.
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

// Loops because send may write fewer bytes than asked. MSG_NOSIGNAL makes a peer that already
// closed give an error instead of a SIGPIPE that would end the test process. Any error or zero
// return silently ends the send.
void Send(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Strips spaces and tabs at both ends, and an empty or all-blank string gives an empty result. For
// " a b " the first non-blank is at 1 and the last at 3, giving "a b".
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::string Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    default: return "Status";
  }
}

}  // namespace

// If bind or listen fails, no thread starts and Running reports false, which the fixture asserts
// before using the server.
HttpTestServer::HttpTestServer() {
  listener_ = BoundLoopbackSocket(port_);
  if (listener_ >= 0 && listen(listener_, 16) == 0) thread_ = std::thread([this] { Run(); });
}

// stop_ is set first so that Run and any Serve waiting in Readable leave their loops within one
// poll slice. Run is joined before connections_ is walked, so no thread is added during that walk.
HttpTestServer::~HttpTestServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (auto& t : connections_) {
    if (t.joinable()) t.join();
  }
  if (listener_ >= 0) close(listener_);
}

std::string HttpTestServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpTestServer::Route(const std::string& path, TestResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> HttpTestServer::RequestsFor(const std::string& path) const {
  std::vector<RecordedRequest> found;
  for (auto& r : Requests()) {
    if (r.target.substr(0, r.target.find('?')) == path) found.push_back(r);
  }
  return found;
}

// Polls in 20 ms slices instead of once for the whole wait, so stop_ is checked often. EINTR
// retries; a timeout or any other poll error returns false.
bool HttpTestServer::Readable(int fd, std::chrono::milliseconds wait) const {
  const auto until = Clock::now() + wait;
  while (!stop_ && Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, 20);
    if (r > 0) return true;
    if (r < 0 && errno != EINTR) return false;
  }
  return false;
}

void HttpTestServer::Serve(int fd) {
  // The head, then as much body as Content-Length says (bounded in size and time).
  std::string data;
  char buf[4096];
  // Reads until the blank line that ends the head, or until 64 KiB are buffered. A client that
  // stays silent for 3 s or hangs up gets no answer.
  while (data.find("\r\n\r\n") == std::string::npos && data.size() < 65536) {
    if (!Readable(fd, 3000ms)) return;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
  }
  const size_t headEnd = data.find("\r\n\r\n");
  if (headEnd == std::string::npos) return;
  RecordedRequest request;
  {
    const std::string head = data.substr(0, headEnd);
    // pos marks the end of the request line. Each loop step takes the text up to the next CRLF as
    // one header line, so "Host: x" maps "host" to "x". A repeated name keeps its last value, and
    // lines without a colon are skipped.
    size_t pos = head.find("\r\n");
    const std::string line = head.substr(0, pos);
    const size_t sp1 = line.find(' ');
    const size_t sp2 = line.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    request.method = line.substr(0, sp1);
    request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    while (pos != std::string::npos) {
      const size_t next = head.find("\r\n", pos + 2);
      const std::string h = head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
      const size_t colon = h.find(':');
      if (colon != std::string::npos) request.headers[Lower(Trim(h.substr(0, colon)))] = Trim(h.substr(colon + 1));
      pos = next;
    }
  }
  request.body = data.substr(headEnd + 4);
  // A missing or non-numeric Content-Length parses as 0, and the length is capped at 1 MiB. Body
  // bytes already read with the head count toward it.
  const size_t wanted = std::min<size_t>(std::strtoul(request.Header("content-length").c_str(), nullptr, 10), 1 << 20);
  while (request.body.size() < wanted) {
    if (!Readable(fd, 3000ms)) break;
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    request.body.append(buf, static_cast<size_t>(n));
  }

  TestResponse response;
  bool found = false;
  {
    std::lock_guard lock(mutex_);
    // The request is recorded before any hold, so a test sees it even when the client gives up
    // waiting.
    requests_.push_back(request);
    const auto it = routes_.find(request.target.substr(0, request.target.find('?')));
    if (it != routes_.end()) {
      response = it->second;
      found = true;
    }
  }
  if (!found) response = Answer("not found\n").Status(404);

  if (response.hold.count() > 0) {
    // Silent until the hold is over or the client hangs up.
    const auto until = Clock::now() + response.hold;
    while (!stop_ && Clock::now() < until) {
      // Data followed by recv returning 0 or less means the client closed, and the connection ends
      // unanswered. Anything it sends meanwhile is discarded.
      if (Readable(fd, 50ms) && recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
  }

  int status = response.status;
  std::string body = response.body;
  std::string extra;
  for (const auto& h : response.headers) extra += h + "\r\n";
  if (response.rangeable) {
    extra += "Accept-Ranges: bytes\r\n";
    const std::string range = request.Header("range");
    // Only 200 answers are cut, and only the start of "bytes=N-" is read. With a 10-byte body and
    // "bytes=4-", the answer is 206 with "bytes 4-9/10" and six bytes. A start of 10 or more gives
    // 416 with an empty body.
    if (status == 200 && range.rfind("bytes=", 0) == 0) {
      const size_t start = std::strtoul(range.c_str() + 6, nullptr, 10);
      if (start >= body.size()) {
        status = 416;
        extra += "Content-Range: bytes */" + std::to_string(body.size()) + "\r\n";
        body.clear();
      } else {
        status = 206;
        extra += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(body.size() - 1) + "/" +
                 std::to_string(body.size()) + "\r\n";
        body = body.substr(start);
      }
    }
  }
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                     "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n";
  // A HEAD answer has the same head, including the length, but no body.
  if (request.method == "HEAD") {
    Send(fd, head);
    return;
  }
  // cutAfter defaults to the largest size_t, so only a set value truncates. The head still
  // announces the full length, so the client sees a short body when the socket closes.
  if (body.size() > response.cutAfter) {
    Send(fd, head + body.substr(0, response.cutAfter));
    return;
  }
  Send(fd, head + body);
}

void HttpTestServer::Run() {
  const auto end = Clock::now() + kLife;
  while (!stop_ && Clock::now() < end) {
    if (!Readable(listener_, 100ms)) continue;
    // The thread is appended under the lock, and it shuts down and closes its own socket once
    // Serve returns.
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, client] {
      Serve(client);
      shutdown(client, SHUT_WR);
      close(client);
    });
  }
}

uint16_t ClosedLoopbackPort() {
  uint16_t port = 0;
  const int fd = BoundLoopbackSocket(port);
  if (fd >= 0) close(fd);
  return port;
}

}  // namespace velmor::test
