/*
 * Implements the requests on libcurl easy handles: each call makes its own handle and header list,
 * applies the shared settings in Configure, and installs a write callback that decides where body
 * bytes go. HttpGet and HttpPostForm collect the body into a bounded string through BodySink.
 * DownloadResuming learns the length with HEAD, opens the file without following links, and lets
 * FileSink continue, restart or refuse by the first answer's status. TrustedTransport only parses
 * the address text.
 */
#include "common/net/http_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "common/net/curl_easy.h"

namespace velmor::common {
namespace {

using net_detail::CurlReady;
using net_detail::EasyHandle;
using net_detail::HeaderList;

bool Set(CURL* h, CURLoption option, long value) { return curl_easy_setopt(h, option, value) == CURLE_OK; }

// Zero or negative durations become 1 ms, since 0 tells libcurl to wait without limit.
long Millis(std::chrono::milliseconds ms) { return ms.count() > 0 ? static_cast<long>(ms.count()) : 1; }

// Ends a transfer when the caller asked for it. Called by libcurl: must not throw.
int CancelCheck(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  // Any nonzero return makes libcurl abort the transfer, which then fails with
  // CURLE_ABORTED_BY_CALLBACK.
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag && flag->load() ? 1 : 0;
}

// The settings every request shares. headers must outlive the transfer.
bool Configure(CURL* h, const std::string& url, const HttpOptions& options, HeaderList& headers) {
  // An embedded NUL would cut the URL that libcurl reads through c_str(), and an empty URL names
  // nothing.
  if (url.empty() || url.find('\0') != std::string::npos) return false;
  for (const auto& line : options.headers) {
    // A CR or LF inside a header line would add further header lines to the request, so such a
    // line is refused.
    if (line.find_first_of("\r\n") != std::string::npos || !headers.Add(line.c_str())) return false;
  }
  // The options are set in order, and the && chain stops at the first one libcurl rejects. The
  // progress callback, the only reader of cancel, runs only with NOPROGRESS off.
  return curl_easy_setopt(h, CURLOPT_URL, url.c_str()) == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         // A direct connection: no proxy from the environment stands between us and the server.
         curl_easy_setopt(h, CURLOPT_NOPROXY, "*") == CURLE_OK &&
         Set(h, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L) &&
         Set(h, CURLOPT_MAXREDIRS, 5L) &&
         Set(h, CURLOPT_CONNECTTIMEOUT_MS, Millis(options.connectTimeout)) &&
         Set(h, CURLOPT_TIMEOUT_MS, Millis(options.overallTimeout)) &&
         Set(h, CURLOPT_NOSIGNAL, 1L) &&
         Set(h, CURLOPT_SSL_VERIFYPEER, 1L) &&
         Set(h, CURLOPT_SSL_VERIFYHOST, 2L) &&
         // Ask for a fresh answer, never one a cache kept.
         Set(h, CURLOPT_FRESH_CONNECT, 1L) &&
         (options.userAgent.empty() || curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.c_str()) == CURLE_OK) &&
         (headers.list == nullptr || curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list) == CURLE_OK) &&
         Set(h, CURLOPT_NOPROGRESS, options.cancel ? 0L : 1L) &&
         (options.cancel == nullptr ||
          (curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CancelCheck) == CURLE_OK &&
           curl_easy_setopt(h, CURLOPT_XFERINFODATA, options.cancel) == CURLE_OK));
}

// limit caps the kept body's size. cut records that bytes beyond the limit arrived, which tells a
// deliberate stop from a write failure.
struct BodySink {
  std::string* body;
  std::size_t limit;
  bool cut = false;
};

// Keeps the body up to its limit and ends the transfer there. Called by libcurl: must not throw.
size_t KeepBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  try {
    // room is the space left and never underflows: with limit 10 and 8 bytes kept, a 5-byte chunk
    // gives room 2, appends 2 bytes and sets cut.
    const size_t room = sink->limit - std::min(sink->limit, sink->body->size());
    sink->body->append(data, std::min(room, n));
    if (n > room) {
      sink->cut = true;
      return 0;  // enough: libcurl ends the transfer with a write error
    }
    return n;
  } catch (...) {
    // An allocation failure in append also stops the transfer, but without cut, so it counts as a
    // failure.
    return 0;
  }
}

long Status(CURL* h) {
  long status = 0;
  // 0 also stands for a status libcurl cannot report, as before any answer.
  if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return 0;
  return status;
}

// A file opened for the download: never through a symbolic link, only a regular file.
struct FileHandle {
  int fd = -1;
  ~FileHandle() {
    if (fd >= 0) close(fd);
  }
};

// Where the download's bytes go. The first write decides from the status whether the answer
// continues the file (206) or replaces it (200).
struct FileSink {
  CURL* easy;
  int fd;
  std::uint64_t offset;   // the file's size when the request was made
  std::uint64_t length;   // the whole file's announced length
  std::uint64_t written = 0;
  // started makes the status check run once, on the first chunk, when the answer's headers have
  // arrived.
  bool started = false;
  bool failed = false;
};

size_t WriteFile(char* data, size_t size, size_t count, void* user) noexcept {
  auto* sink = static_cast<FileSink*>(user);
  const size_t n = size * count;
  try {
    if (!sink->started) {
      sink->started = true;
      const long status = Status(sink->easy);
      if (status == 200) {
        // The server sent the whole file again: start over.
        if (ftruncate(sink->fd, 0) != 0) return sink->failed = true, 0;
        sink->offset = 0;
      } else if (status != 206 || sink->offset == 0) {
        // Any other status is refused before a byte is written, and so is a 206 when offset is 0,
        // since no Range was asked for then.
        return sink->failed = true, 0;
      }
      if (lseek(sink->fd, static_cast<off_t>(sink->offset), SEEK_SET) < 0) return sink->failed = true, 0;
    }
    // Bytes beyond the announced length are refused: with length 100, offset 60 and 30 written, a
    // 20-byte chunk fails.
    if (sink->offset + sink->written + n > sink->length) return sink->failed = true, 0;
    size_t done = 0;
    while (done < n) {
      const ssize_t w = write(sink->fd, data + done, n - done);
      if (w <= 0) return sink->failed = true, 0;
      done += static_cast<size_t>(w);
    }
    sink->written += n;
    return n;
  } catch (...) {
    return 0;
  }
}

// The announced length of url (a HEAD request), 0 when it is not reported or the status is
// not 200.
std::uint64_t AnnouncedLength(const std::string& url, const HttpOptions& options) {
  EasyHandle easy;
  CURL* h = easy.handle;
  HeaderList headers;
  if (!h || !Configure(h, url, options, headers) || !Set(h, CURLOPT_NOBODY, 1L)) return 0;
  if (curl_easy_perform(h) != CURLE_OK || Status(h) != 200) return 0;
  curl_off_t length = -1;
  // libcurl reports -1 when no length was announced. That value and 0 both become 0, which the
  // caller treats as failure.
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length <= 0) return 0;
  return static_cast<std::uint64_t>(length);
}

}  // namespace

HttpResponse HttpGet(const std::string& url, const HttpOptions& options, std::size_t maxBody) noexcept {
  HttpResponse response;
  try {
    if (!CurlReady()) return response;
    EasyHandle easy;
    CURL* h = easy.handle;
    HeaderList headers;
    BodySink sink{&response.body, maxBody};
    if (!h || !Configure(h, url, options, headers) || !Set(h, CURLOPT_HTTPGET, 1L) ||
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &KeepBody) != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink) != CURLE_OK)
      return response;
    const CURLcode code = curl_easy_perform(h);
    // A write error that KeepBody caused by reaching maxBody still means the answer arrived, and
    // its status stays readable.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.cut)) {
      response.completed = true;
      response.status = Status(h);
    } else {
      response.body.clear();
    }
  } catch (...) {
    response = {};
  }
  return response;
}

HttpResponse HttpPostForm(const std::string& url, const std::string& body, const HttpOptions& options) noexcept {
  HttpResponse response;
  try {
    if (!CurlReady()) return response;
    EasyHandle easy;
    CURL* h = easy.handle;
    HeaderList headers;
    if (!headers.Add("Content-Type: application/x-www-form-urlencoded")) return response;
    std::string ignored;
    // With a limit of 0, the first body byte sets cut and ends the transfer, so the answer is
    // dropped unread.
    BodySink sink{&ignored, 0};
    if (!h || !Configure(h, url, options, headers) ||
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str()) != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &KeepBody) != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink) != CURLE_OK)
      return response;
    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.cut)) {
      response.completed = true;
      response.status = Status(h);
    }
  } catch (...) {
    response = {};
  }
  return response;
}

DownloadResult DownloadResuming(const std::string& url, const std::filesystem::path& file, const HttpOptions& options,
                                std::uint64_t maxBytes, std::chrono::seconds lowSpeedTime) noexcept {
  try {
    if (!CurlReady()) return DownloadResult::Failed;
    // The HEAD request comes first: without a length above 0 and at most maxBytes, nothing is
    // downloaded.
    const std::uint64_t length = AnnouncedLength(url, options);
    if (length == 0 || length > maxBytes) return DownloadResult::Failed;
    if (options.cancel && options.cancel->load()) return DownloadResult::Failed;

    FileHandle out;
    // O_NOFOLLOW makes open fail when the last component is a symbolic link; mode 0600 applies
    // only to a newly created file.
    out.fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (out.fd < 0 || fstat(out.fd, &st) != 0 || !S_ISREG(st.st_mode)) return DownloadResult::Failed;
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size == length) return DownloadResult::Complete;
    // A file longer than announced cannot be a prefix of the answer, so it is emptied and fetched
    // whole.
    if (size > length) {
      if (ftruncate(out.fd, 0) != 0) return DownloadResult::Failed;
      size = 0;
    }

    EasyHandle easy;
    CURL* h = easy.handle;
    HeaderList headers;
    FileSink sink{h, out.fd, size, length};
    // For a 60-byte file, CURLOPT_RANGE takes "60-", meaning from byte 60 to the end; it is set
    // only when size is above 0.
    const std::string range = std::to_string(size) + "-";
    // A transfer slower than 1 byte per second for lowSpeedTime seconds is ended by libcurl.
    if (!h || !Configure(h, url, options, headers) || !Set(h, CURLOPT_HTTPGET, 1L) ||
        (size > 0 && curl_easy_setopt(h, CURLOPT_RANGE, range.c_str()) != CURLE_OK) ||
        !Set(h, CURLOPT_LOW_SPEED_LIMIT, 1L) || !Set(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(lowSpeedTime.count())) ||
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteFile) != CURLE_OK ||
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink) != CURLE_OK)
      return DownloadResult::Failed;
    curl_easy_perform(h);  // the outcome is judged by the file alone
    // The failure flag and the size after the transfer decide the result. A cut, timeout or cancel
    // leaves the file short, and the partial file stays for a later call.
    if (fstat(out.fd, &st) != 0) return DownloadResult::Failed;
    return !sink.failed && static_cast<std::uint64_t>(st.st_size) == length ? DownloadResult::Complete
                                                                            : DownloadResult::Failed;
  } catch (...) {
    return DownloadResult::Failed;
  }
}

bool TrustedTransport(const std::string& url) {
  std::string lower(url.size(), '\0');
  std::transform(url.begin(), url.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.rfind("https://", 0) == 0) return true;
  if (lower.rfind("http://", 0) != 0) return false;
  const std::string rest = lower.substr(7);
  // The host ends at the first "/", "?", "#"; user information ("a@b") is refused outright.
  const size_t end = rest.find_first_of("/?#");
  const std::string authority = rest.substr(0, end);
  if (authority.find('@') != std::string::npos) return false;
  std::string host = authority;
  // A bracketed IPv6 host keeps its brackets and drops any port after them, so "[::1]:8080"
  // becomes "[::1]".
  if (host.rfind("[", 0) == 0) {
    const size_t close = host.find(']');
    if (close == std::string::npos) return false;
    host = host.substr(0, close + 1);
  } else if (const size_t colon = host.find(':'); colon != std::string::npos) {
    host = host.substr(0, colon);
  }
  if (host == "localhost" || host == "[::1]") return true;
  // 127.x.y.z written as four decimal numbers.
  if (host.rfind("127.", 0) != 0) return false;
  int parts = 0;
  size_t i = 0;
  while (i <= host.size()) {
    const size_t dot = std::min(host.find('.', i), host.size());
    const std::string part = host.substr(i, dot - i);
    if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit) || std::stoi(part) > 255)
      return false;
    ++parts;
    i = dot + 1;
  }
  return parts == 4;
}

}  // namespace velmor::common
