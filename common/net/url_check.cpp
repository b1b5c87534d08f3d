#include "common/net/url_check.h"

#include "common/net/curl_easy.h"

namespace velmor::common {
namespace {

constexpr long kConnectTimeoutMs = 1000;

// The body is of no interest; take it and drop it. Called by libcurl, so it must not throw.
size_t DiscardBody(char*, size_t size, size_t count, void*) noexcept { return size * count; }

using net_detail::CurlReady;
using net_detail::EasyHandle;

bool Set(CURL* h, CURLoption option, long value) { return curl_easy_setopt(h, option, value) == CURLE_OK; }

}  // namespace

bool UrlRespondsOk(const std::string& address, std::chrono::milliseconds overallLimit) noexcept {
  try {
    if (address.empty() || address.find('\0') != std::string::npos) return false;
    if (!CurlReady()) return false;
    EasyHandle easy;
    CURL* h = easy.handle;
    if (!h) return false;
    const long overallMs = overallLimit.count() > 0 ? static_cast<long>(overallLimit.count()) : 1;
    const bool configured =
        curl_easy_setopt(h, CURLOPT_URL, address.c_str()) == CURLE_OK &&
        // Only web addresses: no file://, ftp:// or other scheme may answer for one.
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
        Set(h, CURLOPT_HTTPGET, 1L) &&
        Set(h, CURLOPT_FOLLOWLOCATION, 0L) &&
        Set(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) &&
        Set(h, CURLOPT_TIMEOUT_MS, overallMs) &&
        // Time-outs by signal would disturb a threaded program; the threaded resolver needs none.
        Set(h, CURLOPT_NOSIGNAL, 1L) &&
        Set(h, CURLOPT_SSL_VERIFYPEER, 1L) &&
        Set(h, CURLOPT_SSL_VERIFYHOST, 2L) &&
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &DiscardBody) == CURLE_OK;
    if (!configured) return false;
    if (curl_easy_perform(h) != CURLE_OK) return false;
    long status = 0;
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) return false;
    return status == 200;
  } catch (...) {
    return false;
  }
}

}  // namespace velmor::common
