// The start-up usage hit and the install counters against the tests' own HTTP server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/update/EasyTracker.h"
#include "app/update/startup_report.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace velmor::update {
namespace {

using common::RegistryRoot;
using common::RegistryStore;
using test::HttpTestServer;
using test::Answer;

// Starts one server per test, with every route the reporter may call answering 200. The config
// points the analytics and counter hosts at that server; mainHost ends without a slash and
// counterHost with one.
class StartupReport : public ::testing::Test {
 protected:
  // An ASSERT here stops the test when the server could not bind or listen.
  void SetUp() override {
    ASSERT_TRUE(server.Running());
    server.Route("/collect", Answer());
    server.Route("/_counter/ins.asp", Answer());
    server.Route("/_counter/ins_v2.asp", Answer());
    server.Route("/_counter/_proc/ins_proc_v2.asp", Answer());
    config.analyticsUrl = server.Url("/collect");
    config.trackingId = "UA-12345678-1";
    config.mainHost = server.Url("");
    config.counterHost = server.Url("/");
  }
  // The registry of this test process (a fresh HOME for each process; the values are reset).
  RegistryStore Registry() const { return RegistryStore(); }

  HttpTestServer server;
  TDeploymentConfig config;
};

TEST_F(StartupReport, FirstRunStoresAClientIdAndSendsTheHitAndCounters) {
  {
    // Deleting both keys makes this a first run, whatever earlier tests in the same process
    // stored.
    RegistryStore clean;
    clean.DeleteKey(RegistryRoot::CurrentUser, "Environment");
    clean.DeleteKey(RegistryRoot::CurrentUser, "Software\\Velmor");
    clean.Commit();
  }
  RegistryStore registry;
  // Preparing alone stores the new identifier and creates Software\Velmor before anything is sent,
  // as the fresh stores below show.
  const auto plan = PrepareStartupReport(config, registry, "2.0.0.15");
  // The identifier is kept for the next run.
  const auto stored = RegistryStore().ReadValue(RegistryRoot::CurrentUser, "Environment", "User ID");
  ASSERT_TRUE(stored.has_value());
  ASSERT_TRUE(IsBracedGuid(*stored)) << *stored;
  EXPECT_TRUE(RegistryStore().KeyExists(RegistryRoot::CurrentUser, "Software\\Velmor"));

  const auto result = SendStartupReport(plan);
  EXPECT_TRUE(result.hitSent);
  EXPECT_EQ(result.countersOk, (std::vector<bool>{true, true}));

  const auto hits = server.RequestsFor("/collect");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].method, "POST");
  EXPECT_EQ(hits[0].Header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(hits[0].Header("cache-control"), "no-cache");
  // The hit carries the GUID without braces: substr(1, 36) skips the opening brace and takes the
  // 36 characters inside.
  EXPECT_EQ(hits[0].body, "cd=Live&t=screenview&v=1&cid=" + stored->substr(1, 36) +
                              "&tid=UA-12345678-1&an=Velmor&av=2.0.0.15(2.0.0.15)");

  const auto all = server.Requests();
  // The hit comes first and the two counters follow in order. The GUID in the second counter keeps
  // its braces.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].method, "GET");
  EXPECT_EQ(all[1].target, "/_counter/ins.asp?mode=E&part=3");
  EXPECT_EQ(all[2].target, "/_counter/ins_v2.asp?type=3&mode=E&&version=2.0.0.15&guid=" + *stored + "&partnerid=1");

  // The next run sends the same identifier and stores no new one.
  RegistryStore again;
  // A new store sees the committed value, so a second prepare reuses the identifier.
  EXPECT_EQ(PrepareStartupReport(config, again, "2.0.0.15").clientId, *stored);
}

TEST_F(StartupReport, PartnerCodeChangesScreenNameAndCounters) {
  {
    RegistryStore r;
    r.WriteValue(RegistryRoot::CurrentUser, "Software\\Velmor", "PartnerID", "ABC");
    r.WriteValue(RegistryRoot::CurrentUser, "Environment", "User ID", "{0123ABCD-0123-4567-89AB-0123456789AB}");
    r.Commit();
  }
  RegistryStore registry;
  const auto result = SendStartupReport(PrepareStartupReport(config, registry, "2.0.0.15"));
  EXPECT_TRUE(result.hitSent);
  const auto all = server.Requests();
  ASSERT_EQ(all.size(), 3u);
  // With partner code ABC, the screen name gains it after an encoded space. The first counter
  // switches to the partner address, and the second reports partnerid 2.
  EXPECT_EQ(all[0].body.substr(0, 16), "cd=Live%20ABC&t=");
  EXPECT_NE(all[0].body.find("&cid=0123ABCD-0123-4567-89AB-0123456789AB&"), std::string::npos);
  EXPECT_EQ(all[1].target, "/_counter/_proc/ins_proc_v2.asp?sitecode=46&ptn_name=velmor&kind=0&ist_yn=1");
  EXPECT_EQ(all[2].target,
            "/_counter/ins_v2.asp?type=3&mode=E&&version=2.0.0.15&guid={0123ABCD-0123-4567-89AB-0123456789AB}"
            "&partnerid=2");
}

TEST_F(StartupReport, MalformedStoredValuesAreNotSentAsTheyAre) {
  {
    RegistryStore r;
    // A partner code that would add parameters to the counter address, an identifier that is
    // no GUID.
    r.WriteValue(RegistryRoot::CurrentUser, "Software\\Velmor", "PartnerID", "x&partnerid=9");
    r.WriteValue(RegistryRoot::CurrentUser, "Environment", "User ID", "not-a-guid&x=1");
    r.Commit();
  }
  RegistryStore registry;
  const auto plan = PrepareStartupReport(config, registry, "2.0.0.15");
  // The partner code with '&' is left out of the screen name. The bad identifier is replaced by a
  // new GUID, which is also written back.
  EXPECT_EQ(plan.screenName, "Live");
  EXPECT_TRUE(IsBracedGuid(plan.clientId));
  EXPECT_EQ(RegistryStore().ReadValue(RegistryRoot::CurrentUser, "Environment", "User ID"), plan.clientId);
  ASSERT_EQ(plan.counterUrls.size(), 2u);
  // The last 12 characters show the counter uses partnerid 1 instead of the parameter hidden in
  // the stored code.
  EXPECT_EQ(plan.counterUrls[1].substr(plan.counterUrls[1].size() - 12), "&partnerid=1");
}

TEST_F(StartupReport, NothingConfiguredMeansNothingReadWrittenOrSent) {
  {
    RegistryStore clean;
    clean.DeleteKey(RegistryRoot::CurrentUser, "Environment");
    clean.Commit();
  }
  RegistryStore registry;
  // A default config has neither an analytics address nor a counter host. The plan is empty, and
  // preparing must not create the Environment key.
  const auto plan = PrepareStartupReport(TDeploymentConfig{}, registry, "2.0.0.15");
  EXPECT_TRUE(plan.Empty());
  EXPECT_FALSE(RegistryStore().KeyExists(RegistryRoot::CurrentUser, "Environment"));
  { TStartupReporter reporter(plan); }
  EXPECT_TRUE(server.Requests().empty());

  // Only the analytics service configured: the hit without counters.
  TDeploymentConfig onlyHit;
  onlyHit.analyticsUrl = config.analyticsUrl;
  onlyHit.trackingId = config.trackingId;
  EXPECT_TRUE(SendStartupReport(PrepareStartupReport(onlyHit, registry, "2.0.0.15")).hitSent);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.RequestsFor("/collect").size(), 1u);
}

TEST_F(StartupReport, EveryNetworkFailureIsSwallowed) {
  // The port was bound for a moment and then closed, so connecting to it is refused.
  const std::string closed = "http://127.0.0.1:" + std::to_string(test::ClosedLoopbackPort());
  server.Route("/collect", Answer().Status(404));
  // The 30 s hold outlasts the sender's time-out. The server's hold also ends on stop_, so the
  // fixture can still shut down.
  server.Route("/_counter/ins.asp", Answer().Hold(std::chrono::seconds(30)));
  RegistryStore registry;
  TDeploymentConfig broken = config;
  auto plan = PrepareStartupReport(broken, registry, "2.0.0.15");
  plan.counterUrls.push_back(closed + "/_counter/ins.asp");
  // The .invalid top-level name never resolves, which covers the unknown-host failure.
  plan.counterUrls.push_back("http://velmor-counter.invalid/x");
  const auto result = SendStartupReport(plan);
  EXPECT_FALSE(result.hitSent) << "404 is no success";
  // ins.asp held past the time-out, ins_v2 answered, the refused port, the unknown host.
  EXPECT_EQ(result.countersOk, (std::vector<bool>{false, true, false, false}));

  TDeploymentConfig unreachable;
  unreachable.analyticsUrl = closed + "/collect";
  unreachable.trackingId = "UA-1-1";
  // With only an unreachable analytics address, the send still returns normally and reports
  // hitSent as false.
  EXPECT_FALSE(SendStartupReport(PrepareStartupReport(unreachable, registry, "1.0.0.0")).hitSent);
}

}  // namespace
}  // namespace velmor::update
