#pragma once
// The start-up report: one usage hit and the install and run counters, sent once per start of
// the window program. The registry is read and written on the caller's thread (Prepare); the
// requests run on a thread of their own (TStartupReporter), so start-up never waits on them.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/update/deployment_config.h"
#include "common/registry_store.h"

namespace velmor::update {

struct TStartupReportPlan {
  // The hit; empty collectUrl: no hit.
  std::string collectUrl;
  std::string trackingId;
  std::string screenName;  // "Live", or "Live <partner code>"
  std::string clientId;    // braced GUID
  std::string appVersion;
  // The counter addresses, in the order they are asked.
  std::vector<std::string> counterUrls;

  bool Empty() const { return collectUrl.empty() && counterUrls.empty(); }
};

// Reads the partner code (HKCU "Software\Velmor", "PartnerID") and the client identifier
// (HKCU "Environment", "User ID"); a missing or malformed identifier is replaced by a new one,
// written back and committed. Nothing is read or written when the configuration names no
// service: the plan is then empty.
TStartupReportPlan PrepareStartupReport(const TDeploymentConfig& config, common::RegistryStore& registry,
                                        const std::string& runningVersion);

struct TStartupReportResult {
  bool hitSent = false;
  std::vector<bool> countersOk;  // one per counter address
};

// Sends the plan on the calling thread; every failure is swallowed into the result. cancel
// ends a request in progress early.
TStartupReportResult SendStartupReport(const TStartupReportPlan& plan, const std::atomic<bool>* cancel = nullptr);

// Sends a plan on its own thread; the destructor cancels what is still running and waits.
class TStartupReporter {
 public:
  explicit TStartupReporter(TStartupReportPlan plan);
  ~TStartupReporter();
  TStartupReporter(const TStartupReporter&) = delete;
  TStartupReporter& operator=(const TStartupReporter&) = delete;

 private:
  std::atomic<bool> cancel_{false};
  std::thread thread_;
};

}  // namespace velmor::update
