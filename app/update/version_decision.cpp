#include "app/update/version_decision.h"

#include <array>
#include <charconv>
#include <string_view>

#include "common/program_version.h"

namespace velmor::update {
namespace {

std::array<long long, 4> FourParts(std::string_view text) {
  std::array<long long, 4> parts{};
  for (size_t i = 0; i < parts.size(); ++i) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    long long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    parts[i] = error == std::errc() && end == part.data() + part.size() ? value : 0;
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

bool OfferedVersionRefused(const std::string& offered, const std::string& running) {
  // Part by part as a whole: a newer major version is newer whatever its minor parts say, or
  // a client on 1.9 would never be offered 2.0.
  return FourParts(offered) <= FourParts(running);
}

TUpdateAbort DecideUpdate(const TUpdateInfo& info, const std::string& running, int draw) {
  if (draw > info.updateRatio) return TUpdateAbort::uaRatio;
  if (OfferedVersionRefused(info.fileVersion, running)) return TUpdateAbort::uaVersion;
  return TUpdateAbort::uaNoError;
}

std::string RunningFileVersion() { return std::string(common::ProgramVersion()) + ".0"; }

}  // namespace velmor::update
