#pragma once
// The addresses of the maker's services, values of the deployment: a small key=value file
// beside the program ("deployment.conf"). The file the build and the package install names
// none of them; an empty value means that service is never asked, and nothing waits on it.
//
//   UpdateURL=https://update.example.com/update/velmor/   (the query "version=..." is appended)
//   AnalyticsURL=https://analytics.example.com/collect    (the usage hit's collection address)
//   TrackingID=UA-12345678-1                               (the analytics property)
//   MainHost=https://www.example.com                       (install and run counters, home page)
//   CounterHost=https://counter.example.com                (the partner install counter)
//
// Lines starting with "#" or ";" and blank lines are ignored; names ignore case; blanks around
// names and values are trimmed. Unknown names are ignored.
#include <filesystem>
#include <string>

namespace velmor::update {

struct TDeploymentConfig {
  std::string updateUrl;
  std::string analyticsUrl;
  std::string trackingId;
  std::string mainHost;
  std::string counterHost;

  bool UpdateConfigured() const { return !updateUrl.empty(); }
  bool AnalyticsConfigured() const { return !analyticsUrl.empty() && !trackingId.empty(); }
  bool CountersConfigured() const { return !mainHost.empty(); }
};

inline constexpr const char* kDeploymentConfigName = "deployment.conf";

// The file's values; a missing, unreadable or oversized file reads as all empty.
TDeploymentConfig ReadDeploymentConfig(const std::filesystem::path& file);
// The file beside the running program.
TDeploymentConfig ReadProgramDeploymentConfig();

// The update request: UpdateURL with "version=<running>" added as its query (after "?", or
// after "&" when the address has a query already). Empty when no address is configured.
std::string UpdateRequestUrl(const TDeploymentConfig& config, const std::string& runningVersion);

}  // namespace velmor::update
