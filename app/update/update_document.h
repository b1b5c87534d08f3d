#pragma once
// The update server's document: key=value lines, or a JSON object whose members are read the
// same way. Names match without regard to ASCII case; a missing key reads as empty.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor::update {

// The document's Name=Value lines. Text starting with "{" is read as a JSON object: one line
// per member, a string member as its text and any other member as its JSON text (numbers
// as written, true/false); text that is not a JSON object gives no lines. Otherwise every
// line of the text (LF or CR LF) is one entry; lines without "=" are entries with an empty
// value and no use.
using TInfoList = std::vector<std::pair<std::string, std::string>>;
TInfoList ParseUpdateDocument(std::string_view text);

// The first value of a name, compared without regard to case; empty when missing.
std::string InfoValue(const TInfoList& list, std::string_view name);

enum class TUpdateOrder { uoAsk, uoDownload };

// What the document offers, read from its keys.
struct TUpdateInfo {
  std::string fileVersion;                     // "FileVersion"
  int updateRatio = 0;                         // "UpdateRatio", 0 when not a number
  TUpdateOrder updateOrder = TUpdateOrder::uoDownload;  // "UpdateOrder": "0" asks, anything else downloads
  std::string installUrl;                      // "InstallURL"
  std::string homepageUrl = "about:blank";     // "HompageURL", "about:blank" when empty
  std::string saveAsName;                      // "SaveAsName"
  std::string parameter;                       // "Parameter"
  bool updateThis = true;                      // "UpdateThis": "0" skips the draw and the version compare
  std::string sha256;                          // "SHA256": the installer's digest, 64 hex digits
};
TUpdateInfo ReadUpdateInfo(const TInfoList& list);

}  // namespace velmor::update
