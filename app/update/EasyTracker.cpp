/*
 * Builds one usage hit as an ordered list of name/value parameters and posts it as a form. Setters
 * fill params_, and PrepareHit adds the hit type, client id, tracking id and app fields.
 * GetPostData joins and percent-encodes those parameters, and SendLog posts the body to the
 * collection address. GetPostData only holds the completed fields after PrepareHit, which SendLog
 * calls itself. A ClientID is generated the first time one is needed and reused afterwards.
 */
#include "app/update/EasyTracker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace velmor::update {

TEasyTracker::TEasyTracker(std::string collectUrl) : collectUrl_(std::move(collectUrl)) {}

void TEasyTracker::SetParam(std::string_view name, std::string_view value) {
  // Linear search by name; params_ holds each name at most once because every insert goes through
  // here.
  const auto it = std::find_if(params_.begin(), params_.end(), [&](const auto& p) { return p.first == name; });
  if (value.empty()) {
    if (it != params_.end()) params_.erase(it);
  } else if (it != params_.end()) {
    it->second = value;
  } else {
    params_.emplace_back(name, value);
  }
}

std::string TEasyTracker::Param(std::string_view name) const {
  const auto it = std::find_if(params_.begin(), params_.end(), [&](const auto& p) { return p.first == name; });
  return it == params_.end() ? std::string() : it->second;
}

std::string TEasyTracker::GetNewClientID() {
  std::random_device device;
  unsigned char b[16];
  // Each byte takes the low eight bits of one random_device draw.
  for (auto& byte : b) byte = static_cast<unsigned char>(device() & 0xff);
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4: random
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // the RFC 4122 variant
  char text[40];
  // Upper-case hex in 8-4-4-4-12 groups inside braces: 38 characters plus the terminator fit
  // text[40], and the result passes IsBracedGuid.
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  ClientID = text;
  return ClientID;
}

bool TEasyTracker::PrepareHit() {
  // An explicit "an" parameter can stand in for an empty AppName; the type is chosen event first,
  // so a hit with ec, ea and cd all set becomes an event.
  if (TrackingID.empty() || (AppName.empty() && Param("an").empty())) return false;
  if (!Param("ec").empty() && !Param("ea").empty()) {
    SetParam("t", "event");
  } else if (!Param("cd").empty()) {
    SetParam("t", "screenview");
  } else {
    return false;
  }
  if (ClientID.empty()) GetNewClientID();
  std::string cid = ClientID;
  // Braces are stripped so cid carries the bare 36-character GUID; a ClientID without braces is
  // sent as it is.
  if (!cid.empty() && cid.front() == '{') cid.erase(0, 1);
  if (!cid.empty() && cid.back() == '}') cid.pop_back();
  // Both failures above return before any parameter changes; from here on an empty AppVersion
  // removes av instead of sending it empty.
  SetParam("v", "1");
  SetParam("cid", cid);
  SetParam("tid", TrackingID);
  SetParam("an", AppName);
  SetParam("av", AppVersion);
  return true;
}

bool TEasyTracker::SendLog(const common::HttpOptions& options) {
  try {
    // Exceptions from preparing or posting are caught below and reported as false, the same as a
    // missing address or a status other than 200.
    if (collectUrl_.empty() || !PrepareHit()) return false;
    const auto response = common::HttpPostForm(collectUrl_, GetPostData(), options);
    return response.completed && response.status == 200;
  } catch (...) {
    return false;
  }
}

common::HttpOptions TEasyTracker::DefaultOptions() const {
  common::HttpOptions options;
  options.userAgent = UserAgent;
  options.headers = {"Cache-Control: no-cache"};
  options.followRedirects = true;
  options.connectTimeout = std::chrono::milliseconds(5000);
  options.overallTimeout = std::chrono::milliseconds(10000);
  return options;
}

std::string TEasyTracker::GetPostData() const {
  std::string body;
  for (const auto& [name, value] : params_) {
    if (value.empty()) continue;
    if (!body.empty()) body += '&';
    body += name;
    body += '=';
    // Only values are encoded; names are copied as they are.
    body += EncodeValue(value);
  }
  return body;
}

std::string TEasyTracker::EncodeValue(std::string_view utf8) {
  // Example: "a b/c" becomes "a%20b%2Fc", the space falling under c <= 32 and the slash being in
  // this set.
  static constexpr std::string_view kEscaped = "*<>#%\"{}|\\^[]`?&:/=+";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : utf8) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Bytes of multi-byte characters are all at or above 128, so they are escaped one by one.
    if (c <= 32 || c >= 127 || kEscaped.find(ch) != std::string_view::npos) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

bool IsBracedGuid(std::string_view text) {
  // Counting the brace as 0, positions 9, 14, 19 and 24 are the dashes; the other 32 inner
  // positions must be hex digits.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  for (size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace velmor::update
