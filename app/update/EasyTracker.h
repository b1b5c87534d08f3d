#pragma once
// The usage hit: Google Analytics Measurement Protocol version 1, one form POST of Name=Value
// parameters kept in the order they were first set.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/net/http_client.h"

namespace velmor::update {

class TEasyTracker {
 public:
  // collectUrl: the service's collection address (".../collect").
  explicit TEasyTracker(std::string collectUrl);

  std::string TrackingID;
  std::string ClientID;    // braced GUID text
  std::string AppName = "Velmor";
  std::string AppVersion;
  std::string UserAgent;   // empty: libcurl's default

  // A parameter; setting empty text removes it, a new one is appended, an existing one keeps
  // its place.
  void SetParam(std::string_view name, std::string_view value);
  std::string Param(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& Params() const { return params_; }

  void SetScreenName(std::string_view v) { SetParam("cd", v); }
  void SetEventCategory(std::string_view v) { SetParam("ec", v); }
  void SetEventAction(std::string_view v) { SetParam("ea", v); }
  void SetEventName(std::string_view v) { SetParam("el", v); }
  void SetEventValue(std::string_view v) { SetParam("ev", v); }

  // A new random GUID in braced upper-case text, kept as ClientID and returned.
  std::string GetNewClientID();

  // Completes the hit's parameters (t, v, cid, tid, an, av) and returns false without sending
  // when they cannot be: no TrackingID, no AppName or "an", or neither an event (ec and ea)
  // nor a screen name (cd).
  bool PrepareHit();
  // PrepareHit, then POSTs GetPostData() to the collection address; true only for status 200.
  // Every failure is false.
  bool SendLog(const common::HttpOptions& options);
  bool SendLog() { return SendLog(DefaultOptions()); }

  // The parameters with a value as one form body, "name=value" joined by "&" in list order.
  std::string GetPostData() const;
  // A value percent-encoded as UTF-8 bytes: characters of the set *<>#%"{}|\^[]`?&:/=+, and
  // those at or below 32 or at or above 127 are escaped with two upper-case hex digits each;
  // every other character is copied.
  static std::string EncodeValue(std::string_view utf8);

  // Redirects followed, 5 s to read, "Cache-Control: no-cache".
  common::HttpOptions DefaultOptions() const;

 private:
  std::string collectUrl_;
  std::vector<std::pair<std::string, std::string>> params_;
};

// True for a braced GUID of hex digits, "{8-4-4-4-12}".
bool IsBracedGuid(std::string_view text);

}  // namespace velmor::update
