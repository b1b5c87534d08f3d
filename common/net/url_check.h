#pragma once
// Whether a web address answers: one HTTP GET through libcurl. Kept in a library of its own
// (velmor_net) so that only what asks this links libcurl.
#include <chrono>
#include <string>

namespace velmor::common {

// True exactly when a GET of address (http or https) answers status 200. Redirects are not
// followed, so a 301 answers false; HTTPS is verified against the system's certificates.
// Any error, an unparsable address, another scheme, or an exception answers false.
// Blocks the caller: up to 1,000 ms to connect, then until the server answers, but never
// longer than overallLimit in all (10 s by default), so a server that accepts and never
// answers cannot hold the caller forever.
bool UrlRespondsOk(const std::string& address,
                   std::chrono::milliseconds overallLimit = std::chrono::seconds(10)) noexcept;

}  // namespace velmor::common
