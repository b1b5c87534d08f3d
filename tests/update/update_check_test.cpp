// The update check against the tests' own HTTP server on 127.0.0.1 (which honours Range).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "app/update/VersionUpdate.h"
#include "app/update/installer_file.h"
#include "common/net/http_client.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace velmor::update {
namespace {

using namespace std::chrono_literals;
using test::HttpTestServer;
using test::Answer;

// An installer-like body of n bytes that is not the same byte over and over.
std::string Payload(size_t n) {
  // Byte i is (i*131 + i/7) & 0xff, so i=7 gives 918 & 255 = 150; the bytes vary along the body,
  // so a shifted, truncated or doubled download does not compare equal to it.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
  return s;
}

// FileSha256 takes a path, so the bytes go through a fresh temporary file; the digest placed in
// the test documents is therefore computed by the same function the rules test checks.
std::string Sha256Of(const std::string& bytes) {
  const auto dir = test::MakeTempDir("sha");
  test::WriteFile(dir / "f", bytes);
  return FileSha256(dir / "f");
}

// What the events reported, in order.
struct Recorder {
  std::vector<std::string> log;
  TUpdateEvents Events() {
    TUpdateEvents e;
    e.onAlertNewVersion = [this](const TUpdateOffer& o) { log.push_back("alert " + o.fileVersion + " " + o.installUrl); };
    e.onDownloadComplete = [this](const std::filesystem::path& f, const std::string& p) {
      log.push_back("complete " + f.filename().string() + " " + p);
    };
    // Only the integer of TUpdateAbort is logged, so the cases compare against "abort 3" or "abort
    // 4" rather than names.
    e.onUpdateAbort = [this](TUpdateAbort r, const TUpdateOffer&) { log.push_back("abort " + std::to_string(int(r))); };
    return e;
  }
};

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fresh server, a 10000-byte installer served with Range support, and a fresh
    // download folder, so partial or finished files never carry over between tests.
    ASSERT_TRUE(server.Running());
    installer = Payload(10000);
    server.Route("/velmor_2.0.0.16_amd64.deb", Answer(installer).Rangeable());
    folder = test::MakeTempDir("dl");
  }

  // A key=value document that offers 2.0.0.16 with the installer above, plus extra lines.
  std::string Document(const std::string& extra = "") const {
    // Lines end in CR LF and the SHA256 value is computed from the installer served above; extra
    // text follows the last CR LF, so each added key stands on its own line.
    return "FileVersion=2.0.0.16\r\nUpdateRatio=100\r\nInstallURL=" + server.Url("/velmor_2.0.0.16_amd64.deb") +
           "\r\nSaveAsName=velmor_2.0.0.16_amd64.deb\r\nParameter=/quiet\r\nSHA256=" + Sha256Of(installer) + "\r\n" +
           extra;
  }

  TUpdateCheckResult Run(const std::string& document, Recorder& recorder, int draw = 0) {
    // Routing the same path again replaces the earlier answer, which lets the case loops below
    // call Run repeatedly with different documents on one server.
    server.Route("/update/velmor/", Answer(document));
    return Check(server.Url("/update/velmor/?version=2.0.0.15"), recorder, draw);
  }

  TUpdateCheckResult Check(const std::string& url, Recorder& recorder, int draw = 0) {
    TUpdateCheckSettings settings;
    settings.infoUrl = url;
    settings.currentVersion = "2.0.0.15";
    settings.downloadFolder = folder;
    settings.documentTimeout = 2s;
    settings.downloadTimeout = 5s;
    // Never set, so only time-outs and failures end a run here; cancellation is exercised through
    // TVersionUpdateThread's destructor in the last test.
    const std::atomic<bool> cancel{false};
    // The draw is a lambda returning a fixed number, making the ratio decision deterministic for
    // each case.
    return RunVersionCheck(settings, recorder.Events(), cancel, [draw] { return draw; });
  }

  HttpTestServer server;
  std::string installer;
  std::filesystem::path folder;
};

TEST_F(UpdateCheck, NewerVersionIsAnnouncedDownloadedAndChecked) {
  Recorder r;
  // Draw 99 against UpdateRatio=100 is admitted, and without UpdateOrder the offer is downloaded.
  const auto result = Run(Document(), r, 99);
  // The alert comes before the completed download, and the completion reports the file name from
  // SaveAsName together with the Parameter value.
  EXPECT_EQ(r.log, (std::vector<std::string>{"alert 2.0.0.16 " + server.Url("/velmor_2.0.0.16_amd64.deb"),
                                             "complete velmor_2.0.0.16_amd64.deb /quiet"}));
  EXPECT_EQ(result.download, TDownloadOutcome::Complete);
  EXPECT_EQ(test::ReadFile(folder / "velmor_2.0.0.16_amd64.deb"), installer);

  // The request: the version as query, the agent named, no cache.
  const auto asked = server.RequestsFor("/update/velmor/");
  // Exactly one request: the document fetch is not retried.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "GET");
  EXPECT_EQ(asked[0].target, "/update/velmor/?version=2.0.0.15");
  EXPECT_EQ(asked[0].Header("user-agent"), "VersionUpdate/1.0");
  EXPECT_EQ(asked[0].Header("cache-control"), "no-cache");
}

TEST_F(UpdateCheck, DocumentVariantsDecideWhatHappens) {
  const struct {
    const char* what;
    std::string document;
    int draw;
    std::vector<std::string> log;
    TDownloadOutcome download;
  } cases[] = {
      {"UpdateOrder=0: announced, nothing downloaded", Document("UpdateOrder=0\r\n"), 0,
       {"alert 2.0.0.16 " + server.Url("/velmor_2.0.0.16_amd64.deb")}, TDownloadOutcome::NotOrdered},
      {"same version", "FileVersion=2.0.0.15\nUpdateRatio=100", 0, {"abort 3"}, TDownloadOutcome::NotOrdered},
      {"older version", "FileVersion=2.0.0.9\nUpdateRatio=100", 0, {"abort 3"}, TDownloadOutcome::NotOrdered},
      {"draw above the ratio", "FileVersion=2.0.0.16\nUpdateRatio=30", 31, {"abort 4"}, TDownloadOutcome::NotOrdered},
      {"draw at the ratio", "FileVersion=2.0.0.16\nUpdateRatio=30\nUpdateOrder=0", 30, {"alert 2.0.0.16 "},
       TDownloadOutcome::NotOrdered},
      {"UpdateThis=0 offers even an older version", "FileVersion=1.0.0.0\nUpdateOrder=0\nUpdateThis=0", 99,
       {"alert 1.0.0.0 "}, TDownloadOutcome::NotOrdered},
      {"JSON object", R"({"FileVersion":"2.0.0.16","UpdateRatio":100,"UpdateOrder":"0"})", 100,
       {"alert 2.0.0.16 "}, TDownloadOutcome::NotOrdered},
      {"empty document", "", 0, {"abort 3"}, TDownloadOutcome::NotOrdered},
      {"no SHA256: nothing is downloaded", "FileVersion=2.0.0.16\nUpdateRatio=100\nInstallURL=" +
       server.Url("/velmor_2.0.0.16_amd64.deb"), 0, {"alert 2.0.0.16 " + server.Url("/velmor_2.0.0.16_amd64.deb")},
       TDownloadOutcome::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder r;
    // All cases share one server and folder, which is what lets the check after the loop count
    // installer requests across every case.
    const auto result = Run(c.document, r, c.draw);
    EXPECT_EQ(r.log, c.log);
    EXPECT_EQ(result.download, c.download);
  }
  // Holds for the no-SHA256 case too: without a digest the download is Refused before any request
  // is made.
  EXPECT_TRUE(server.RequestsFor("/velmor_2.0.0.16_amd64.deb").empty()) << "no case downloaded";
}

TEST_F(UpdateCheck, BodyIsCutAt4095Bytes) {
  // The cut falls inside the padding line; "Parameter" after it is never read.
  std::string document = "FileVersion=2.0.0.16\nUpdateRatio=100\nUpdateOrder=0\nPad=";
  // The prefix is 55 bytes, so 4095 - 55 - 1 = 4039 'x' follow and the newline is byte 4095; the
  // first 4095 bytes end with the padding line and the Parameter line lies wholly beyond them.
  document += std::string(4095 - document.size() - 1, 'x') + "\nParameter=after-the-cut\n";
  ASSERT_GT(document.size(), 4095u);
  Recorder r;
  // UpdateOrder=0 in the document means nothing is downloaded, so only the document parsing is
  // under test.
  const auto result = Run(document, r);
  EXPECT_EQ(result.info.fileVersion, "2.0.0.16");
  EXPECT_EQ(InfoValue(result.infoList, "Parameter"), "");
  // Pad keeps all 4039 'x', showing the whole padding line fell inside the kept bytes.
  EXPECT_EQ(InfoValue(result.infoList, "Pad").size(), 4095u - std::string("FileVersion=2.0.0.16\nUpdateRatio=100\nUpdateOrder=0\nPad=").size() - 1);

  // A document of exactly 4095 bytes is read whole.
  Recorder r2;
  // The 15-byte "Parameter=kept\n" plus 4079 '#' plus a newline makes 4095 bytes.
  std::string fits = "Parameter=kept\n" + std::string(4095 - 15 - 1, '#') + "\n";
  ASSERT_EQ(fits.size(), 4095u);
  EXPECT_EQ(InfoValue(Run(fits, r2).infoList, "Parameter"), "kept");
}

TEST_F(UpdateCheck, InterruptedDownloadResumesWithRange) {
  // The first run's transfer breaks after 3000 bytes: the partial file stays, nothing offered.
  server.Route("/velmor_2.0.0.16_amd64.deb", Answer(installer).Rangeable().CutAfter(3000));
  Recorder first;
  EXPECT_EQ(Run(Document(), first).download, TDownloadOutcome::Failed);
  EXPECT_EQ(first.log.size(), 1u) << "alert only";
  // The partial file stays under its final name, and its size is what the next run resumes from.
  ASSERT_EQ(std::filesystem::file_size(folder / "velmor_2.0.0.16_amd64.deb"), 3000u);

  // The second run asks for the rest only and appends it.
  server.Route("/velmor_2.0.0.16_amd64.deb", Answer(installer).Rangeable());
  Recorder second;
  EXPECT_EQ(Run(Document(), second).download, TDownloadOutcome::Complete);
  EXPECT_EQ(test::ReadFile(folder / "velmor_2.0.0.16_amd64.deb"), installer);
  // Only GET requests are collected; a Range header that is absent reads as an empty string, so
  // the first run's full request shows as "".
  std::vector<std::string> ranges;
  for (const auto& q : server.RequestsFor("/velmor_2.0.0.16_amd64.deb")) {
    if (q.method == "GET") ranges.push_back(q.Header("range"));
  }
  // The resume offset equals the 3000 bytes already on disk.
  EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=3000-"}));

  // A third run finds the file complete and reads nothing more.
  const size_t before = server.RequestsFor("/velmor_2.0.0.16_amd64.deb").size();
  Recorder third;
  EXPECT_EQ(Run(Document(), third).download, TDownloadOutcome::Complete);
  const auto after = server.RequestsFor("/velmor_2.0.0.16_amd64.deb");
  // Exactly one more request, a HEAD, so no body is fetched again for a file already complete on
  // disk.
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().method, "HEAD");
}

TEST_F(UpdateCheck, ServerThatIgnoresRangeStartsOver) {
  // 4000 bytes that match the installer's start plus "stale" make 4005 bytes; appending a full 200
  // body would give 14005 bytes, so equality with the installer shows the file was rewritten from
  // the start.
  const std::string stale = Payload(10000).substr(0, 4000) + "stale";
  test::WriteFile(folder / "velmor_2.0.0.16_amd64.deb", stale);
  server.Route("/velmor_2.0.0.16_amd64.deb", Answer(installer));  // always 200, whole body
  Recorder r;
  EXPECT_EQ(Run(Document(), r).download, TDownloadOutcome::Complete);
  EXPECT_EQ(test::ReadFile(folder / "velmor_2.0.0.16_amd64.deb"), installer);
}

TEST_F(UpdateCheck, InstallerThatFailsItsDigestIsDeletedAndNeverOffered) {
  std::string document = Document();
  const std::string wrong = std::string(64, '0');
  // The seven characters of "SHA256=" are skipped and the 64-character digest is overwritten with
  // a different value of the same length.
  document.replace(document.find("SHA256=") + 7, 64, wrong);
  Recorder r;
  const auto result = Run(document, r);
  EXPECT_EQ(result.download, TDownloadOutcome::Rejected);
  EXPECT_EQ(r.log.size(), 1u) << "alert only, no download-complete";
  // A file that fails its digest is removed rather than left for a later run to resume.
  EXPECT_FALSE(std::filesystem::exists(folder / "velmor_2.0.0.16_amd64.deb"));
}

TEST_F(UpdateCheck, HostileSaveAsNameStaysInTheDownloadFolder) {
  std::string document = Document();
  // Only the SaveAsName value changes; the URL and digest still match the served installer.
  document.replace(document.find("SaveAsName=") + 11, std::string("velmor_2.0.0.16_amd64.deb").size(),
                   "../../escaped.deb");
  Recorder r;
  const auto result = Run(document, r);
  ASSERT_EQ(result.download, TDownloadOutcome::Complete);
  EXPECT_EQ(result.localFile.parent_path(), folder);
  // The name falls back to a '~'-prefixed file inside the folder, as InstallerPath does for names
  // that are not plain.
  EXPECT_EQ(result.localFile.filename().string().front(), '~');
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "escaped.deb"));
  EXPECT_EQ(test::ReadFile(result.localFile), installer);
}

TEST_F(UpdateCheck, EveryNetworkFailureIsSwallowed) {
  const uint16_t closed = test::ClosedLoopbackPort();
  // Held for 10s against the 2s documentTimeout set in Check.
  server.Route("/slow", Answer(Document()).Hold(10s));
  server.Route("/missing-doc", Answer(Document()).Status(404));
  // The 301's Location points at a route that serves a valid document, so a followed redirect
  // would show up as an alert instead of an abort.
  server.Route("/moved", [&] {
    auto moved = Answer().Status(301);
    moved.headers = {"Location: " + server.Url("/update/velmor/")};
    return moved;
  }());
  server.Route("/update/velmor/", Answer(Document()));
  const struct {
    const char* what;
    std::string url;
  } documents[] = {
      {"connection refused", "http://127.0.0.1:" + std::to_string(closed) + "/update/velmor/"},
      {"404 with a document body", server.Url("/missing-doc")},
      {"a redirect, even to a document, is not followed", server.Url("/moved")},
      {"answers after the time-out", server.Url("/slow")},
      {"unresolvable host", "http://velmor-update.invalid/update/velmor/"},
      {"not a web address", "file:///etc/passwd"},
  };
  for (const auto& d : documents) {
    SCOPED_TRACE(d.what);
    Recorder r;
    const auto result = Check(d.url, r);
    // Each failure yields an empty info list and exactly one abort event, with no alert.
    EXPECT_TRUE(result.infoList.empty());
    EXPECT_EQ(r.log.size(), 1u);
    EXPECT_EQ(r.log.front().substr(0, 5), "abort");
  }

  // Download failures leave nothing offered.
  server.Route("/velmor_2.0.0.16_amd64.deb", Answer(installer).Status(404));
  Recorder missing;
  EXPECT_EQ(Run(Document(), missing).download, TDownloadOutcome::Failed);
  EXPECT_EQ(missing.log.size(), 1u);
}

TEST_F(UpdateCheck, InstallerComesOverHttpsOrFromTheLoopbackServerOnly) {
  // The document comes from the loopback server and is trusted; only the installer's address
  // differs. Addresses that reach the test server by another spelling (a hexadecimal host, no
  // scheme at all, which libcurl takes as http) must not be asked either.
  const std::string port = std::to_string(server.Port());
  const std::string closed = std::to_string(test::ClosedLoopbackPort());
  const std::string path = "/velmor_2.0.0.16_amd64.deb";
  const struct {
    const char* what;
    std::string installUrl;
    TDownloadOutcome download;
  } cases[] = {
      {"http from 127.0.0.1", server.Url(path), TDownloadOutcome::Complete},
      {"http from localhost, scheme in capitals", "HTTP://localhost:" + port + path, TDownloadOutcome::Complete},
      {"https is allowed (and fails here: nothing listens)", "https://127.0.0.1:" + closed + path,
       TDownloadOutcome::Failed},
      {"http from another host", "http://velmor-update.invalid" + path, TDownloadOutcome::Refused},
      {"http from the loopback written in hexadecimal", "http://0x7f000001:" + port + path, TDownloadOutcome::Refused},
      {"http with user information", "http://user@127.0.0.1:" + port + path, TDownloadOutcome::Refused},
      {"no scheme", "127.0.0.1:" + port + path, TDownloadOutcome::Refused},
      {"ftp", "ftp://127.0.0.1:" + port + path, TDownloadOutcome::Refused},
      {"file", "file:///etc/passwd", TDownloadOutcome::Refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder per case keeps a file completed by an earlier case from making a later one
    // look finished.
    folder = test::MakeTempDir("dl");
    std::string document = Document();
    const std::string ours = server.Url(path);
    // Only the install URL is swapped; the document still comes from the loopback server and keeps
    // the real digest, so the https case fails only at connecting.
    document.replace(document.find(ours), ours.size(), c.installUrl);
    // Counting requests before each case lets a refused address be checked for having made no
    // request at all.
    const size_t before = server.RequestsFor(path).size();
    Recorder r;
    const auto result = Run(document, r, 99);
    EXPECT_EQ(result.download, c.download);
    ASSERT_FALSE(r.log.empty());
    // The offer is announced before the address is judged, so the alert carries the swapped URL
    // even when the download is refused.
    EXPECT_EQ(r.log.front(), "alert 2.0.0.16 " + c.installUrl) << "the offer is announced all the same";
    if (c.download == TDownloadOutcome::Refused) {
      EXPECT_EQ(server.RequestsFor(path).size(), before) << "a refused address is never asked";
      EXPECT_FALSE(std::filesystem::exists(folder / "velmor_2.0.0.16_amd64.deb"));
      EXPECT_EQ(r.log.size(), 1u);
    }
    if (c.download == TDownloadOutcome::Complete) {
      EXPECT_EQ(test::ReadFile(folder / "velmor_2.0.0.16_amd64.deb"), installer);
    }
  }
}

TEST_F(UpdateCheck, ThreadEndsWhenItsOwnerGoesEvenWithTheServerSilent) {
  // Held for 60s, and documentTimeout is also 60s, so only the owner going away can end the
  // request within the test.
  server.Route("/update/velmor/", Answer(Document()).Hold(60s));
  std::atomic<int> aborts{0};
  {
    TUpdateCheckSettings settings;
    settings.infoUrl = server.Url("/update/velmor/");
    settings.currentVersion = "2.0.0.15";
    settings.downloadFolder = folder;
    settings.documentTimeout = 60s;
    TUpdateEvents events;
    events.onUpdateAbort = [&](TUpdateAbort, const TUpdateOffer&) { ++aborts; };
    // Constructing the thread starts the check; no other call is made before the request reaches
    // the server.
    TVersionUpdateThread thread(settings, events);
    // Wait until the request is at the server, then let the owner go.
    for (int i = 0; i < 500 && server.RequestsFor("/update/velmor/").empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(server.RequestsFor("/update/velmor/").size(), 1u);
    // The request is still open at the server, so the destructor at the closing brace runs while
    // the check is mid-request.
    EXPECT_FALSE(thread.Finished());
  }
  // The destructor cancelled the request (a hang would stop the test at its time limit).
  EXPECT_EQ(aborts, 1);
}

}  // namespace
}  // namespace velmor::update
