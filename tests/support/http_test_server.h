#pragma once
// A small HTTP/1.1 server of the tests' own on 127.0.0.1: answers by the request's path with
// what the test set for it, honours "Range: bytes=N-" on answers marked rangeable, and records
// every request it saw. Each connection is served on a thread of its own, so a held connection
// does not stop the others; every wait is bounded, and the destructor stops everything.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmor::test {

struct TestResponse {
  int status = 200;
  std::string body;
  std::vector<std::string> headers;  // extra "Name: value" lines
  // Serve byte ranges of the body: HEAD gives the length, "Range: bytes=N-" gives 206 with the
  // rest, a start at or past the end gives 416.
  bool rangeable = false;
  // Announce the whole length but send only this many bytes of the body, then close.
  std::size_t cutAfter = static_cast<std::size_t>(-1);
  // Say nothing for this long (or until the client hangs up) before answering.
  std::chrono::milliseconds hold{0};

  // Built by chained calls: Answer("body").Rangeable().CutAfter(3000).
  TestResponse& Status(int s) { return status = s, *this; }
  TestResponse& Rangeable() { return rangeable = true, *this; }
  TestResponse& CutAfter(std::size_t n) { return cutAfter = n, *this; }
  TestResponse& Hold(std::chrono::milliseconds h) { return hold = h, *this; }
};

// An answer with status 200 and this body.
inline TestResponse Answer(std::string body = {}) {
  TestResponse r;
  r.body = std::move(body);
  return r;
}

struct RecordedRequest {
  std::string method;
  std::string target;                          // path with query, as sent
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string Header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool Running() const { return thread_.joinable(); }
  uint16_t Port() const { return port_; }
  // http://127.0.0.1:<port><path>
  std::string Url(const std::string& path) const;

  // The answer for a path (the target up to "?"); unknown paths get 404.
  void Route(const std::string& path, TestResponse response);
  std::vector<RecordedRequest> Requests() const;
  // The requests whose path (without query) is path.
  std::vector<RecordedRequest> RequestsFor(const std::string& path) const;

 private:
  void Run();
  void Serve(int fd);
  bool Readable(int fd, std::chrono::milliseconds wait) const;

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, TestResponse> routes_;
  std::vector<RecordedRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread thread_;
};

// A loopback port on which nothing listens (bound for a moment to learn a free number).
uint16_t ClosedLoopbackPort();

}  // namespace velmor::test
