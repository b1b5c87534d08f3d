/*
 * Runs curl_global_init once per process under std::call_once and reports its outcome to every
 * caller.
 */
#include "common/net/curl_easy.h"

#include <mutex>

namespace velmor::common::net_detail {

bool CurlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

}  // namespace velmor::common::net_detail
