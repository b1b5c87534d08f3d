/*
 * Turns the deployment settings and two per-user registry values into a plan of start-up requests,
 * then sends that plan. PrepareStartupReport does all registry reads and writes and builds the
 * addresses. SendStartupReport makes the requests, either directly or on the thread owned by
 * TStartupReporter. Both the reporter's thread and its destructor use the reporter's cancel flag.
 */
#include "app/update/startup_report.h"

#include <cctype>

#include "app/update/EasyTracker.h"
#include "common/net/http_client.h"

namespace velmor::update {
namespace {

constexpr const char* kPartnerKey = "Software\\Velmor";
constexpr const char* kClientIdKey = "Environment";

// A host from the configuration without a trailing "/", so that paths join with one.
std::string Host(std::string host) {
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

// The partner code as it may appear in an address: letters, digits, "-" and "_" only.
bool UsablePartner(const std::string& code) {
  for (const unsigned char c : code) {
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

}  // namespace

TStartupReportPlan PrepareStartupReport(const TDeploymentConfig& config, common::RegistryStore& registry,
                                        const std::string& runningVersion) {
  TStartupReportPlan plan;
  // Leaving here, before any registry call, is what keeps an unconfigured build from touching the
  // registry.
  if (!config.AnalyticsConfigured() && !config.CountersConfigured()) return plan;

  using common::RegistryRoot;
  std::string partner;
  if (registry.OpenKey(RegistryRoot::CurrentUser, kPartnerKey)) {
    partner = registry.ReadValue(RegistryRoot::CurrentUser, kPartnerKey, "PartnerID").value_or("");
  }
  // A code that would change the meaning of the counter address is not one.
  if (!UsablePartner(partner)) partner.clear();

  std::string clientId;
  if (registry.OpenKey(RegistryRoot::CurrentUser, kClientIdKey)) {
    clientId = registry.ReadValue(RegistryRoot::CurrentUser, kClientIdKey, "User ID").value_or("");
  }
  // A missing, empty or rejected identifier is replaced once and written back, so later starts
  // reuse the same one.
  if (!IsBracedGuid(clientId)) {
    TEasyTracker maker("");
    clientId = maker.GetNewClientID();
    registry.WriteValue(RegistryRoot::CurrentUser, kClientIdKey, "User ID", clientId);
  }
  // Committed before the plan is returned, so the identifier is kept even if no request is ever
  // sent.
  registry.Commit();

  if (config.AnalyticsConfigured()) {
    plan.collectUrl = config.analyticsUrl;
    plan.trackingId = config.trackingId;
  }
  // For example, partner "abc" gives "Live abc".
  plan.screenName = partner.empty() ? "Live" : "Live " + partner;
  plan.clientId = clientId;
  plan.appVersion = runningVersion + "(" + runningVersion + ")";

  if (config.CountersConfigured()) {
    const std::string main = Host(config.mainHost);
    // Without a partner there are two counters, ins.asp then ins_v2.asp with partnerid=1. With a
    // partner there are ins_ins_proc_v2 (only when counterHost is set) then ins_v2.asp with
    // partnerid=2.
    if (partner.empty()) {
      plan.counterUrls.push_back(main + "/_counter/ins.asp?mode=E&part=3");
    } else if (!config.counterHost.empty()) {
      plan.counterUrls.push_back(Host(config.counterHost) +
                                 "/_counter/_proc/ins_proc_v2.asp?sitecode=46&ptn_name=velmor&kind=0&ist_yn=1");
    }
    plan.counterUrls.push_back(main + "/_counter/ins_v2.asp?type=3&mode=E&&version=" + runningVersion +
                               "&guid=" + clientId + "&partnerid=" + (partner.empty() ? "1" : "2"));
  }
  return plan;
}

TStartupReportResult SendStartupReport(const TStartupReportPlan& plan, const std::atomic<bool>* cancel) {
  TStartupReportResult result;
  try {
    if (!plan.collectUrl.empty()) {
      TEasyTracker tracker(plan.collectUrl);
      tracker.TrackingID = plan.trackingId;
      tracker.ClientID = plan.clientId;
      tracker.AppVersion = plan.appVersion;
      tracker.SetScreenName(plan.screenName);
      auto options = tracker.DefaultOptions();
      options.cancel = cancel;
      result.hitSent = tracker.SendLog(options);
    }
    common::HttpOptions counter;
    counter.connectTimeout = std::chrono::milliseconds(1000);
    counter.overallTimeout = std::chrono::milliseconds(5000);
    counter.cancel = cancel;
    for (const auto& url : plan.counterUrls) {
      const auto response = common::HttpGet(url, counter, 0);
      // Each address adds one flag, in plan order. An exception part-way leaves countersOk shorter
      // than counterUrls.
      result.countersOk.push_back(response.completed && response.status == 200);
    }
  } catch (...) {
    // A report that fails is simply not sent.
  }
  return result;
}

TStartupReporter::TStartupReporter(TStartupReportPlan plan) {
  if (plan.Empty()) return;
  // The plan is moved into the lambda, so the thread owns its copy. An empty plan starts no
  // thread, and the destructor then has nothing to join.
  thread_ = std::thread([this, plan = std::move(plan)] { SendStartupReport(plan, &cancel_); });
}

TStartupReporter::~TStartupReporter() {
  // The flag is set before the join, so a request still in flight ends early instead of holding up
  // destruction.
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmor::update
