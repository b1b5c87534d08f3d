/*
 * Reads a small key=value file into TDeploymentConfig and builds the update request address from
 * it. ReadProgramDeploymentConfig points the reader at the file beside the program, and
 * UpdateRequestUrl uses the resulting updateUrl.
 */
#include "app/update/deployment_config.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

#include "common/platform_folders.h"

namespace velmor::update {
namespace {

constexpr std::uintmax_t kMaxConfigBytes = 64 * 1024;

std::string Trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

TDeploymentConfig ReadDeploymentConfig(const std::filesystem::path& file) {
  TDeploymentConfig config;
  std::error_code ec;
  // A non-regular file, one over 64 KiB, or a failed size query returns the empty config; ec is
  // checked after file_size so an error there counts too.
  if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) > kMaxConfigBytes || ec)
    return config;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = Trimmed(line);
    // Trimming comes first, so an indented comment is still skipped.
    if (text.empty() || text[0] == '#' || text[0] == ';') continue;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    // Only the name is lowered; values keep their case, and a later line with the same name
    // replaces an earlier one.
    const std::string name = Lower(Trimmed(std::string_view(text).substr(0, eq)));
    const std::string value = Trimmed(std::string_view(text).substr(eq + 1));
    if (name == "updateurl") config.updateUrl = value;
    else if (name == "analyticsurl") config.analyticsUrl = value;
    else if (name == "trackingid") config.trackingId = value;
    else if (name == "mainhost") config.mainHost = value;
    else if (name == "counterhost") config.counterHost = value;
  }
  return config;
}

TDeploymentConfig ReadProgramDeploymentConfig() {
  return ReadDeploymentConfig(common::ProgramDir() / kDeploymentConfigName);
}

std::string UpdateRequestUrl(const TDeploymentConfig& config, const std::string& runningVersion) {
  if (config.updateUrl.empty()) return {};
  const char joiner = config.updateUrl.find('?') == std::string::npos ? '?' : '&';
  return config.updateUrl + joiner + "version=" + runningVersion;
}

}  // namespace velmor::update
