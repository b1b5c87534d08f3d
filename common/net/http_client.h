#pragma once
// Web requests through libcurl for the update check and the usage report: a GET whose body is
// kept up to a limit, a form POST, and a file download that resumes a partial file with a
// Range request. HTTPS is verified against the system's certificates; only http and https
// addresses are used; no proxy is taken from the environment (a direct connection, as the
// maker's services expect). None of these throws; every failure is an answer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::common {

struct HttpOptions {
  std::string userAgent;                                  // empty: libcurl's default
  std::vector<std::string> headers;                       // "Name: value" lines
  std::chrono::milliseconds connectTimeout{1000};
  std::chrono::milliseconds overallTimeout{10000};        // the whole request, answer included
  bool followRedirects = false;
  // Set from another thread to end a request early (it then fails).
  const std::atomic<bool>* cancel = nullptr;
};

struct HttpResponse {
  bool completed = false;  // a full answer arrived (any status)
  long status = 0;         // 0 when no answer
  std::string body;        // at most the limit asked for
};

// GET; the body is kept up to maxBody bytes and the transfer ends there (a longer body is cut,
// which still counts as completed).
HttpResponse HttpGet(const std::string& url, const HttpOptions& options, std::size_t maxBody) noexcept;

// POST of an application/x-www-form-urlencoded body; the answer's body is read and dropped.
HttpResponse HttpPostForm(const std::string& url, const std::string& body, const HttpOptions& options) noexcept;

enum class DownloadResult {
  Complete,  // the file holds exactly the announced length
  Failed,    // network or file error; a partial file stays for the next run
};

// Downloads url into file. The length is asked for first (HEAD); when the file exists already
// it is resumed with "Range: bytes=<size>-" and appended to (a server that answers the whole
// file again makes it start over), a file of exactly the announced length is complete without
// reading, and a file longer than that is started over. Only answers that announce a length
// above 0 and at most maxBytes can complete. overallTimeout of the options bounds each request;
// a transfer that delivers nothing for lowSpeedTime also ends (partial file kept).
DownloadResult DownloadResuming(const std::string& url, const std::filesystem::path& file, const HttpOptions& options,
                                std::uint64_t maxBytes,
                                std::chrono::seconds lowSpeedTime = std::chrono::seconds(30)) noexcept;

// True for an http address whose host is the loopback interface (127.0.0.0/8, localhost, [::1]),
// and for any https address: the addresses whose answers can be trusted to be what the server
// sent (the loopback server is one of this machine's own, as in tests).
bool TrustedTransport(const std::string& url);

}  // namespace velmor::common
