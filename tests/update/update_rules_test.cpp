// The update check's and the usage report's rules that need no network: the document, the
// version compare and draw, the reminder date, the deployment file, the hit's encoding, the
// installer's name and digest, and the install command's outcomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/update/EasyTracker.h"
#include "app/update/deployment_config.h"
#include "app/update/install_update.h"
#include "app/update/installer_file.h"
#include "app/update/reminder_date.h"
#include "app/update/update_document.h"
#include "app/update/version_decision.h"
#include "common/net/http_client.h"
#include "support/test_support.h"

namespace velmor::update {
namespace {

using namespace std::chrono;
using test::MakeTempDir;
using test::WriteFile;

TEST(UpdateDocument, KeyValueAndJsonFormsReadAlike) {
  const struct {
    const char* what;
    std::string text;
    std::string version;
    int ratio;
    TUpdateOrder order;
    bool updateThis;
    std::string homepage;
  } cases[] = {
      {"lines", "FileVersion=2.0.0.16\nUpdateRatio=100\nInstallURL=http://x/i.deb", "2.0.0.16", 100,
       TUpdateOrder::uoDownload, true, "about:blank"},
      {"CR LF, names in any case, value with '='", "fileversion=2.0.0.16\r\nUPDATERATIO=7\r\nHompageURL=http://x/?a=b\r\n",
       "2.0.0.16", 7, TUpdateOrder::uoDownload, true, "http://x/?a=b"},
      {"UpdateOrder=0 asks", "FileVersion=1\nUpdateOrder=0", "1", 0, TUpdateOrder::uoAsk, true, "about:blank"},
      {"UpdateOrder empty downloads", "FileVersion=1\nUpdateOrder=", "1", 0, TUpdateOrder::uoDownload, true,
       "about:blank"},
      {"UpdateThis=0", "UpdateThis=0\nUpdateRatio=abc", "", 0, TUpdateOrder::uoDownload, false, "about:blank"},
      {"JSON: a number is taken as its text",
       R"({"FileVersion":"2.0.0.16","UpdateRatio":55,"UpdateOrder":0,"HompageURL":"https://n/"})", "2.0.0.16", 55,
       TUpdateOrder::uoAsk, true, "https://n/"},
      {"JSON that is not an object's text reads as nothing", R"({"FileVersion":"2.0.0.16",)", "", 0,
       TUpdateOrder::uoDownload, true, "about:blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // ParseUpdateDocument yields name/value pairs; ReadUpdateInfo maps them to typed fields, with
    // defaults for missing or unreadable values such as UpdateRatio=abc becoming 0 and a missing
    // homepage becoming about:blank.
    const TUpdateInfo info = ReadUpdateInfo(ParseUpdateDocument(c.text));
    EXPECT_EQ(info.fileVersion, c.version);
    EXPECT_EQ(info.updateRatio, c.ratio);
    EXPECT_EQ(info.updateOrder, c.order);
    EXPECT_EQ(info.updateThis, c.updateThis);
    EXPECT_EQ(info.homepageUrl, c.homepage);
  }
  // Text starting with '{' that is not valid JSON yields nothing, and so does whitespace alone;
  // other text is read as lines, so "[1,2]" becomes one name with an empty value.
  EXPECT_TRUE(ParseUpdateDocument("{not json").empty());
  EXPECT_TRUE(ParseUpdateDocument("  \r\n ").empty());
  EXPECT_EQ(ParseUpdateDocument("[1,2]"), (TInfoList{{"[1,2]", ""}})) << "text that does not start with { is lines";
}

TEST(UpdateDecision, VersionCompareAndRatioDraw) {
  const struct {
    const char* offered;
    const char* running;
    bool refused;
  } versions[] = {
      {"2.0.0.16", "2.0.0.15", false},
      {"2.0.0.15", "2.0.0.15", true},
      {"2.0.0.14", "2.0.0.15", true},
      {"2.1.0.0", "1.9.0.0", false},  // the first differing part decides
      {"1.0.0.0", "0.1.0.0", false},
      {"1.9.9.9", "2.0.0.0", true},
      {"3.0", "2.0.0.15", false},     // absent parts are 0
      {"1.0", "1.0.0.0", true},       // the same version written shorter
      {"2.0.0.16.99", "2.0.0.15", false},
      {"x.1.1.1", "0.0.0.0", false},  // not a number is 0
      {"", "0.1.0.0", true},
  };
  for (const auto& v : versions) {
    EXPECT_EQ(OfferedVersionRefused(v.offered, v.running), v.refused) << v.offered << " vs " << v.running;
  }

  TUpdateInfo info;
  info.fileVersion = "2.0.0.16";
  const struct {
    int ratio;
    int draw;
    TUpdateAbort expected;
  } draws[] = {
      {0, 0, TUpdateAbort::uaNoError},   // a ratio of 0 still lets 1 in 100 through
      {0, 1, TUpdateAbort::uaRatio},
      {50, 50, TUpdateAbort::uaNoError},
      {50, 51, TUpdateAbort::uaRatio},
      {99, 99, TUpdateAbort::uaNoError},
  };
  // The draw is admitted while it does not exceed the ratio: 50 passes at 50 and 51 is refused.
  for (const auto& d : draws) {
    info.updateRatio = d.ratio;
    EXPECT_EQ(DecideUpdate(info, "2.0.0.15", d.draw), d.expected) << d.ratio << " " << d.draw;
  }
  info.updateRatio = 100;
  // With a ratio of 100 the version test still refuses an offer equal to the running version.
  EXPECT_EQ(DecideUpdate(info, "2.0.0.16", 0), TUpdateAbort::uaVersion);
  const std::string running = RunningFileVersion();
  // The running version always has four dotted parts.
  EXPECT_EQ(std::count(running.begin(), running.end(), '.'), 3) << running;
}

TEST(ReminderDate, StoredAsIsoAndOldFormsReadAsFarAsTheyCanBe) {
  const Day june11{year(2015), month(6), day(11)};
  // With the week box set the stored day is seven days later; the third call shows the addition
  // rolling over both month and year.
  EXPECT_EQ(ReminderValue(true, june11), "2015-06-18");
  EXPECT_EQ(ReminderValue(false, june11), "2015-06-11");
  EXPECT_EQ(ReminderValue(true, Day{year(2015), month(12), day(29)}), "2016-01-05");

  const struct {
    const char* stored;
    std::optional<Day> read;
  } cases[] = {
      {"2015-06-18", Day{year(2015), month(6), day(18)}},
      {"2015/6/8", Day{year(2015), month(6), day(8)}},
      {"2015. 6. 18.", Day{year(2015), month(6), day(18)}},
      {"6/18/2015", Day{year(2015), month(6), day(18)}},
      {"18.06.2015", Day{year(2015), month(6), day(18)}},
      {"2015-02-30", std::nullopt},
      {"15-06-18", std::nullopt},
      {"tomorrow", std::nullopt},
      {"", std::nullopt},
      {"99999999999-1-1", std::nullopt},
  };
  // ISO, year-first slash and dotted forms, month-first and day-first forms are read; an
  // impossible day, a two-digit year, words, empty text and an overlong year give nullopt.
  for (const auto& c : cases) {
    EXPECT_EQ(ReadReminderDate(c.stored), c.read) << c.stored;
  }

  // The week box on 2015-06-11 keeps the notice away until 2015-06-18.
  const std::string stored = ReminderValue(true, june11);
  // The notice stays blocked up to the day before the stored day and is allowed on that day
  // itself.
  EXPECT_FALSE(NoticeAllowed(stored, june11));
  EXPECT_FALSE(NoticeAllowed(stored, Day{year(2015), month(6), day(17)}));
  EXPECT_TRUE(NoticeAllowed(stored, Day{year(2015), month(6), day(18)}));
  // Compared as dates, not as text: "2015-6-9" is before "2015-06-10".
  EXPECT_TRUE(NoticeAllowed("2015-6-9", Day{year(2015), month(6), day(10)}));
  // Empty or unreadable stored values allow the notice rather than blocking it.
  EXPECT_TRUE(NoticeAllowed("", june11));
  EXPECT_TRUE(NoticeAllowed("garbage", june11));
}

TEST(DeploymentConfig, NamesNoServiceByDefaultAndReadsWhatIsGiven) {
  // The file the build puts beside the program (and the package installs).
  const TDeploymentConfig shipped = ReadDeploymentConfig(test::BinPath(kDeploymentConfigName));
  EXPECT_TRUE(std::filesystem::exists(test::BinPath(kDeploymentConfigName)));
  EXPECT_FALSE(shipped.UpdateConfigured());
  EXPECT_FALSE(shipped.AnalyticsConfigured());
  EXPECT_FALSE(shipped.CountersConfigured());
  EXPECT_TRUE(shipped.counterHost.empty());

  const auto dir = MakeTempDir("conf");
  // Lines starting with # or ; are skipped, names match in any case, spaces and CR around values
  // are trimmed, and unknown names and lines without '=' are ignored.
  WriteFile(dir / "d.conf",
            "# comment\n; comment\n  updateurl = http://127.0.0.1:9/update/velmor/ \r\nAnalyticsURL=http://a/collect\n"
            "TrackingID=UA-1-2\nMainHost=https://m\nCounterHost=https://c\nUnknown=1\nbroken line\n");
  const TDeploymentConfig c = ReadDeploymentConfig(dir / "d.conf");
  EXPECT_EQ(c.updateUrl, "http://127.0.0.1:9/update/velmor/");
  EXPECT_EQ(c.analyticsUrl, "http://a/collect");
  EXPECT_EQ(c.trackingId, "UA-1-2");
  EXPECT_EQ(c.mainHost, "https://m");
  EXPECT_EQ(c.counterHost, "https://c");
  // The version is added with '?' to a plain URL and with '&' when the URL already carries a
  // query; an empty update URL gives an empty request URL.
  EXPECT_EQ(UpdateRequestUrl(c, "2.0.0.15"), "http://127.0.0.1:9/update/velmor/?version=2.0.0.15");
  TDeploymentConfig withQuery;
  withQuery.updateUrl = "https://u/check?p=velmor";
  EXPECT_EQ(UpdateRequestUrl(withQuery, "1.0.0.0"), "https://u/check?p=velmor&version=1.0.0.0");
  EXPECT_EQ(UpdateRequestUrl(TDeploymentConfig{}, "1.0.0.0"), "");
  EXPECT_FALSE(ReadDeploymentConfig(dir / "missing.conf").UpdateConfigured());
}

TEST(EasyTracker, EncodesValuesAndKeepsTheOrderOfFirstSetting) {
  // Spaces become %20 and reserved characters become uppercase %XX, while letters, digits, '.',
  // '(', ')' and "~-_.!" pass unchanged; non-ASCII text is encoded byte by byte and a tab becomes
  // %09.
  EXPECT_EQ(TEasyTracker::EncodeValue("a b&c"), "a%20b%26c");
  EXPECT_EQ(TEasyTracker::EncodeValue("Live ABC"), "Live%20ABC");
  EXPECT_EQ(TEasyTracker::EncodeValue("0.1.0.0(0.1.0.0)"), "0.1.0.0(0.1.0.0)");
  EXPECT_EQ(TEasyTracker::EncodeValue("*<>#%\"{}|\\^[]`?&:/=+"),
            "%2A%3C%3E%23%25%22%7B%7D%7C%5C%5E%5B%5D%60%3F%26%3A%2F%3D%2B");
  EXPECT_EQ(TEasyTracker::EncodeValue("한\t~-_.!"), "%ED%95%9C%09~-_.!");

  TEasyTracker tracker("http://127.0.0.1:9/collect");
  // Setting a name again keeps its first position, and an empty value removes the name from the
  // post data.
  tracker.SetParam("cd", "Live");
  tracker.SetParam("x", "1");
  tracker.SetParam("cd", "Live 2");  // keeps its place
  tracker.SetParam("x", "");         // removed
  EXPECT_EQ(tracker.GetPostData(), "cd=Live%202");

  // A hit needs a property and a screen name or an event.
  EXPECT_FALSE(tracker.PrepareHit()) << "no TrackingID";
  tracker.TrackingID = "UA-1-1";
  tracker.AppName.clear();
  EXPECT_FALSE(tracker.PrepareHit()) << "no application name";
  tracker.AppName = "Velmor";
  tracker.SetScreenName("");
  tracker.SetEventCategory("c");
  EXPECT_FALSE(tracker.PrepareHit()) << "an event needs ec and ea, and there is no screen name";
  tracker.SetScreenName("Live");
  ASSERT_TRUE(tracker.PrepareHit());
  // With a screen name and only a category the hit type is screenview; adding the action switches
  // it to event.
  EXPECT_EQ(tracker.Param("t"), "screenview") << "ec alone is no event";
  tracker.SetEventAction("a");
  ASSERT_TRUE(tracker.PrepareHit());
  EXPECT_EQ(tracker.Param("t"), "event");
  EXPECT_TRUE(IsBracedGuid(tracker.ClientID)) << tracker.ClientID;
  // cid is ClientID without its braces: the 36 characters from index 1.
  EXPECT_EQ(tracker.Param("cid"), tracker.ClientID.substr(1, 36));

  const struct {
    const char* text;
    bool guid;
  } guids[] = {{"{0123ABCD-0123-4567-89ab-0123456789AB}", true},
               {"0123ABCD-0123-4567-89ab-0123456789AB", false},
               {"{0123ABCD-0123-4567-89ab-0123456789A&}", false},
               {"{0123ABCD+0123-4567-89ab-0123456789AB}", false},
               {"", false}};
  // Braces are required, and only hex digits may sit outside the hyphen positions.
  for (const auto& g : guids) EXPECT_EQ(IsBracedGuid(g.text), g.guid) << g.text;
}

TEST(InstallerFile, PlainNamesOnlyAndTheDigestDecides) {
  const auto dir = MakeTempDir("inst");
  // A plain file name is simply joined to the folder.
  EXPECT_EQ(InstallerPath(dir, "velmor_2.0.0_amd64.deb"), dir / "velmor_2.0.0_amd64.deb");
  const std::vector<std::string> hostiles = {"", "../evil.deb", "/etc/passwd", "a/b.deb", "..", ".", "a\nb",
                                             std::string(201, 'x')};
  for (const std::string& hostile : hostiles) {
    // Empty, relative, absolute, dot, control-character and 201-character names all give a
    // '~'-prefixed file in the folder, created on disk so the name is unique.
    const auto path = InstallerPath(dir, hostile);
    ASSERT_TRUE(path.has_value()) << hostile;
    EXPECT_EQ(path->parent_path(), dir) << hostile;
    EXPECT_EQ(path->filename().string().substr(0, 1), "~") << hostile;
    EXPECT_TRUE(std::filesystem::is_regular_file(*path)) << "made unique by the system: " << hostile;
  }

  WriteFile(dir / "abc", "abc");
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(FileSha256(dir / "abc"), abc);
  // Matching ignores case and surrounding spaces but needs all 64 hex digits; one differing digit,
  // a short value, an empty value or a missing file fail.
  EXPECT_TRUE(InstallerMatches(dir / "abc", abc));
  EXPECT_TRUE(InstallerMatches(dir / "abc", " BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD "));
  EXPECT_FALSE(InstallerMatches(dir / "abc", abc.substr(0, 63) + "e"));
  EXPECT_FALSE(InstallerMatches(dir / "abc", ""));
  EXPECT_FALSE(InstallerMatches(dir / "abc", abc.substr(0, 62)));
  EXPECT_FALSE(InstallerMatches(dir / "missing", abc));
  std::filesystem::create_symlink(dir / "abc", dir / "link");
  // A symlink to a matching file is refused even though its target's digest matches.
  EXPECT_FALSE(InstallerMatches(dir / "link", abc)) << "a link is never the checked file";

  // The download folder is private to this user.
  const auto folder = InstallerFolder();
  ASSERT_FALSE(folder.empty());
  // Only the owner's read, write and execute bits may be set on the download folder.
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST(InstallUpdate, RunsPkexecAptOnTheCheckedFileAndReadsItsStatus) {
  const auto dir = MakeTempDir("pkg");
  const auto deb = dir / "velmor_9.0.0_amd64.deb";
  WriteFile(deb, "abc");
  const std::string sha = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  const struct {
    int status;
    TInstallOutcome outcome;
  } cases[] = {{0, TInstallOutcome::Installed},  {126, TInstallOutcome::Declined},
               {127, TInstallOutcome::Declined}, {100, TInstallOutcome::Failed},
               {-1, TInstallOutcome::NotStarted}};
  for (const auto& c : cases) {
    std::vector<std::string> ran;
    // The runner is injected, so the test sees the exact argv and picks the exit status: 0 is
    // Installed, 126 and 127 are Declined, 100 is Failed and -1 is NotStarted.
    const auto outcome = InstallPackage(deb, sha, [&](const std::vector<std::string>& argv) {
      ran = argv;
      return c.status;
    });
    EXPECT_EQ(outcome, c.outcome) << c.status;
    EXPECT_EQ(ran, (std::vector<std::string>{"pkexec", "apt-get", "install", "-y", deb.string()}));
  }
  // A file that changed since it was checked is never handed to the package manager.
  WriteFile(deb, "abd");
  bool ran = false;
  EXPECT_EQ(InstallPackage(deb, sha,
                           [&](const std::vector<std::string>&) {
                             ran = true;
                             return 0;
                           }),
            TInstallOutcome::FileChanged);
  EXPECT_FALSE(ran);
}

TEST(HttpClient, TrustsHttpsAndTheLoopbackServerOnly) {
  const struct {
    const char* url;
    bool trusted;
  } cases[] = {
      {"https://update.example.com/x", true},
      {"HTTPS://update.example.com/x", true},
      {"http://127.0.0.1:8080/update/", true},
      {"http://127.1.2.3/", true},
      {"http://localhost/x", true},
      {"http://[::1]:80/x", true},
      {"http://update.example.com/x", false},
      {"http://127.0.0.1.evil.com/x", false},
      {"http://127.0.0.1@evil.com/x", false},
      {"http://1270.0.0.1/x", false},
      {"ftp://127.0.0.1/x", false},
      {"", false},
  };
  // https to any host is trusted; plain http only to 127.x.x.x, localhost and [::1]; a
  // loopback-looking prefix, user information, a malformed first octet, other schemes and empty
  // text are not.
  for (const auto& c : cases) EXPECT_EQ(common::TrustedTransport(c.url), c.trusted) << c.url;
}

}  // namespace
}  // namespace velmor::update
