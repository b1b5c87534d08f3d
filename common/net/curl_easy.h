#pragma once
// libcurl's process-wide set-up and an owned easy handle, shared by the requests of velmor_net.
#include <curl/curl.h>

namespace velmor::common::net_detail {

// curl_global_init once per process (it must not race with other threads); false when it failed.
bool CurlReady();

struct EasyHandle {
  CURL* handle = curl_easy_init();
  EasyHandle() = default;
  ~EasyHandle() {
    if (handle) curl_easy_cleanup(handle);
  }
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;
};

// A header list freed with its owner.
struct HeaderList {
  curl_slist* list = nullptr;
  HeaderList() = default;
  ~HeaderList() {
    if (list) curl_slist_free_all(list);
  }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  bool Add(const char* line) {
    curl_slist* grown = curl_slist_append(list, line);
    if (!grown) return false;
    list = grown;
    return true;
  }
};

}  // namespace velmor::common::net_detail
