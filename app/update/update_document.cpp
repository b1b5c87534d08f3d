/*
 * Turns the server's reply into an ordered list of name/value pairs, read either as a JSON object
 * or as lines. It then maps the known names onto TUpdateInfo. Lookups take the first entry whose
 * name matches without regard to case. Values are used as written, except SHA256 is trimmed and
 * UpdateRatio is trimmed and parsed.
 */
#include "app/update/update_document.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

namespace velmor::update {
namespace {

std::string_view Trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  // Unequal lengths never match; otherwise each byte is compared after std::tolower.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

TInfoList ParseJson(std::string_view text) {
  TInfoList list;
  // No exceptions: a malformed body is simply no document.
  const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return list;
  for (const auto& [name, value] : json.items()) {
    // For example, "v":"1.2" gives 1.2, "n":42 gives 42, and "b":true gives true.
    list.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
  }
  return list;
}

// The integer at the start of text (after blanks), 0 when there is none or it does not fit.
int ToInt(std::string_view text) {
  text = Trim(text);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be the number: "12" gives 12, while "12%", "+5" and a value beyond
  // int give 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

TInfoList ParseUpdateDocument(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return {};
  // Text is trimmed first, so blanks before "{" still select JSON.
  if (text.front() == '{') return ParseJson(text);
  TInfoList list;
  while (!text.empty()) {
    // npos becomes size(), so a last line without a newline is still read.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      list.emplace_back(std::string(line), "");
    } else {
      // Only the first "=" splits, so "a=b=c" gives ("a","b=c"). Neither side is trimmed, so "
      // FileVersion" would not match.
      list.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    // Adding 1 skips the newline; the min keeps the last line from overrunning the text.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return list;
}

std::string InfoValue(const TInfoList& list, std::string_view name) {
  for (const auto& [key, value] : list) {
    if (SameName(key, name)) return value;
  }
  return {};
}

TUpdateInfo ReadUpdateInfo(const TInfoList& list) {
  TUpdateInfo info;
  info.fileVersion = InfoValue(list, "FileVersion");
  info.updateRatio = ToInt(InfoValue(list, "UpdateRatio"));
  // An exact compare, so " 0" or a missing key means download.
  info.updateOrder = InfoValue(list, "UpdateOrder") == "0" ? TUpdateOrder::uoAsk : TUpdateOrder::uoDownload;
  info.installUrl = InfoValue(list, "InstallURL");
  info.homepageUrl = InfoValue(list, "HompageURL");
  if (info.homepageUrl.empty()) info.homepageUrl = "about:blank";
  info.saveAsName = InfoValue(list, "SaveAsName");
  info.parameter = InfoValue(list, "Parameter");
  // A missing key reads as empty, which is not "0", so it counts as true.
  info.updateThis = InfoValue(list, "UpdateThis") != "0";
  info.sha256 = std::string(Trim(InfoValue(list, "SHA256")));
  return info;
}

}  // namespace velmor::update
