// Commands handed over by the file manager's menu: the code, the list file and each action.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>

#include <sys/stat.h>

#include "app/session/hand_off.h"
#include "common/platform_folders.h"
#include "engine/archive_fixtures.h"
#include "session/scripted_ui.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;

namespace {

// Each window override records its call and returns whatever the test set beforehand.
class ScriptedHandOffWindows : public app::THandOffWindows {
 public:
  // nullopt acts as a cancelled extract-to dialog.
  std::optional<app::TExtractToChoice> answer;
  int asked = 0;
  std::optional<app::TExtractToChoice> AskExtractTo(app::Tzip_dm&) override {
    ++asked;
    return answer;
  }
  // The new-archive dialog: records the lists it was given, answers newArchive.
  std::optional<app::TNewArchiveChoice> newArchive;
  std::vector<std::vector<std::string>> newArchiveLists;
  std::optional<app::TNewArchiveChoice> AskNewArchive(const std::vector<std::string>& addList) override {
    newArchiveLists.push_back(addList);
    return newArchive;
  }
  // What the command told the person without a window.
  std::vector<app::THandOffNotice> notices;
  void Notify(const app::THandOffNotice& notice) override { notices.push_back(notice); }
};

class HandOff : public testing::Test {
 protected:
  ScriptedUI ui;
  app::Tzip_dm session{ui};
  ScriptedHandOffWindows windows;
  // Each test gets a fresh folder for its archives and outputs.
  std::filesystem::path dir = MakeTempDir("w");

  // The messages are compared in Korean, whatever language the environment names.
  HandOff() { session.SetLanguage("ko-KR"); }

  // Writes the list to the fixed path the hand-off reads, ending every line with CRLF.
  void WriteList(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    WriteFile(app::HandOffListPath(), text);
  }
  std::filesystem::path Zip(const std::string& name, const std::vector<ZipEntrySpec>& entries) {
    WriteFile(dir / name, BuildZip(entries));
    return dir / name;
  }
  // The single argument is the whole command line. The result converts to true when hand-off mode
  // took the run.
  app::THandOffResult Run(const std::string& arg) { return app::RunHandOffCommand(session, {arg}, windows); }
  // A ZIP of ok.txt and bad.txt whose stored data of bad.txt no longer matches its CRC: it
  // opens, and extracts in part.
  std::filesystem::path DamagedZip(const std::string& name) {
    std::string bytes = BuildZip({{"ok.txt", "fine"}, {"bad.txt", "original"}});
    // The data is found as plain text, so it is stored uncompressed. Replacing it with the same
    // length (8) keeps every offset valid, and only the CRC check fails.
    const size_t at = bytes.find("original");
    EXPECT_NE(at, std::string::npos);
    bytes.replace(at, 8, "tampered");
    WriteFile(dir / name, bytes);
    return dir / name;
  }
  // The administrator run's configuration folder is made below XDG_RUNTIME_DIR.
  static std::filesystem::path Runtime() { return std::getenv("XDG_RUNTIME_DIR"); }
};

}  // namespace

TEST(HandOffCode, ReadsTheCodeAsTyped) {
  // Only the exact prefix CTM_ counts. Without it the result is -1, and case matters. With no
  // number after it the result is 0; otherwise it is the number itself.
  EXPECT_EQ(app::HandOffCode("CTM_2"), 2);
  EXPECT_EQ(app::HandOffCode("CTM_12"), 12);
  EXPECT_EQ(app::HandOffCode("ctm_2"), -1);
  EXPECT_EQ(app::HandOffCode("CTM_x"), 0);
  EXPECT_EQ(app::HandOffCode("CTM_"), 0);
  EXPECT_EQ(app::HandOffCode("/w/a.zip"), -1);
}

TEST(HandOffList, ReadsLinesAsTheyWereWritten) {
  const auto dir = MakeTempDir("list");
  WriteFile(dir / "crlf", "/a b/x.zip\r\n/w/\r\n");
  // CRLF and LF both end lines. An empty middle line is kept, and a last line without an ending
  // counts.
  EXPECT_EQ(app::ReadHandOffList(dir / "crlf"), (std::vector<std::string>{"/a b/x.zip", "/w/"}));
  WriteFile(dir / "lf", "one\n\nthree");
  EXPECT_EQ(app::ReadHandOffList(dir / "lf"), (std::vector<std::string>{"one", "", "three"}));
  WriteFile(dir / "utf16", std::string("\xFF\xFE/\0\x5C\xD5\n\0", 8));  // "/한\n"
  // A UTF-16LE file with a byte-order mark is converted to UTF-8.
  EXPECT_EQ(app::ReadHandOffList(dir / "utf16"), (std::vector<std::string>{"/한"}));
  // A missing file gives an empty optional, not an empty list.
  EXPECT_FALSE(app::ReadHandOffList(dir / "missing"));
}

TEST(HandOffList, RefusesAnythingButABoundedRegularFile) {
  const auto dir = MakeTempDir("list");
  std::filesystem::create_symlink("/dev/zero", dir / "zero-link");
  WriteFile(dir / "real", "/a.zip\n");
  std::filesystem::create_symlink(dir / "real", dir / "file-link");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "fifo", dir / "fifo-link");
  std::filesystem::create_directory(dir / "folder");
  // One byte over the limit; a sparse file, so nothing large is written.
  WriteFile(dir / "big", "");
  // The list is refused one byte over kMaxHandOffListBytes but accepted at exactly that size, so
  // the limit is inclusive.
  std::filesystem::resize_file(dir / "big", app::kMaxHandOffListBytes + 1);
  WriteFile(dir / "at-limit", "");
  std::filesystem::resize_file(dir / "at-limit", app::kMaxHandOffListBytes);
  for (const char* name : {"zero-link", "file-link", "fifo", "fifo-link", "folder", "big"}) {
    // A symlink is refused even when it leads to a regular file, and so are a FIFO, a folder and
    // an oversized file.
    EXPECT_FALSE(app::ReadHandOffList(dir / name)) << name;
  }
  EXPECT_TRUE(app::ReadHandOffList(dir / "at-limit"));
}

TEST_F(HandOff, ARefusedListIsReportedAndNothingRuns) {
  const auto zip = Zip("a.zip", {{"x.txt", "x"}});
  const auto out = dir / "out/";
  WriteFile(dir / "list", zip.string() + "\r\n" + out.string() + "\r\n");
  std::filesystem::remove(app::HandOffListPath());
  std::filesystem::create_directories(app::HandOffListPath().parent_path());
  // The list path itself is a symlink to a valid list. The run is still handled (true), but one
  // error is shown and nothing is opened or extracted.
  std::filesystem::create_symlink(dir / "list", app::HandOffListPath());
  EXPECT_TRUE(Run("CTM_3"));
  EXPECT_EQ(ui.errors.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(session.Archive(), nullptr);
  std::filesystem::remove(app::HandOffListPath());
}

TEST_F(HandOff, NormalModeUnlessACodeAboveOneWithAListFile) {
  std::filesystem::remove(app::HandOffListPath());
  // Hand-off mode needs a code above 1 and a list file. Without the list, even CTM_3 falls back to
  // normal mode.
  EXPECT_FALSE(Run("CTM_3")) << "no list file";
  WriteList({"/nowhere.zip", "/w/"});
  EXPECT_FALSE(Run("CTM_1"));
  EXPECT_FALSE(Run("ctm_3"));
  EXPECT_FALSE(Run("CTM_x"));
  EXPECT_FALSE(session.CTM_Bool());
  // CTM_9 has no action, yet the run is handled and CTM_Bool is set.
  EXPECT_TRUE(Run("CTM_9")) << "a code without an action still ends the process";
  EXPECT_TRUE(session.CTM_Bool());
}

TEST_F(HandOff, ExtractHereNeedsExactlyTwoLines) {
  const auto zip = Zip("a.zip", {{"x.txt", "x"}});
  const auto out = dir / "out/";
  // Extract-here takes exactly an archive and a destination. A third line means nothing is
  // extracted, though the run is still handled.
  WriteList({zip.string(), out.string(), "extra"});
  EXPECT_TRUE(Run("CTM_3"));
  EXPECT_FALSE(std::filesystem::exists(out / "x.txt"));
  WriteList({zip.string(), out.string()});
  EXPECT_TRUE(Run("CTM_3"));
  EXPECT_EQ(ReadFile(out / "x.txt"), "x");
  EXPECT_TRUE(ui.reports.empty()) << "no report for extract-here";
}

TEST_F(HandOff, ExtractHereSaysAWrongPasswordAndAsksAgain) {
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"x.txt", std::string(2000, 'x')}});
  const auto zip = dir / "aes.zip";
  Make7z(zip, src, "-tzip -pright -mem=AES256");
  const auto out = dir / "out/";
  WriteList({zip.string(), out.string()});
  // The first scripted password is wrong. There is one request and one retry, then the right
  // password extracts.
  ui.passwords = {std::string("wrong"), std::string("right")};
  EXPECT_TRUE(Run("CTM_3"));
  EXPECT_EQ(ui.passwordRequests, 1);
  EXPECT_EQ(ui.passwordRetries, 1);
  EXPECT_EQ(ReadFile(out / "x.txt"), std::string(2000, 'x'));
}

TEST_F(HandOff, EachArchiveToItsOwnFolder) {
  const auto a = Zip("a.zip", {{"1.txt", "1"}});
  const auto b = Zip("b.zip", {{"2.txt", "2"}});
  const auto noExt = Zip("noext", {{"3.txt", "3"}});
  // Lines are read in pairs of archive and folder. b.zip's folder has no trailing slash and still
  // works. A file without an extension gets no noext folder of its own.
  WriteList({a.string(), dir.string() + "/", noExt.string(), dir.string() + "/", b.string(), dir.string(), "lone"});
  EXPECT_TRUE(Run("CTM_6"));
  EXPECT_EQ(ReadFile(dir / "a/1.txt"), "1");
  EXPECT_EQ(ReadFile(dir / "b/2.txt"), "2");
  EXPECT_FALSE(std::filesystem::exists(dir / "noext/3.txt"));
}

TEST_F(HandOff, AFolderNamedAfterTheArchiveNeverStepsOutside) {
  // "...zip" less its extension is "..": the folder is named after the whole file instead.
  const auto inner = dir / "downloads";
  // ..zip ends in the same way, in a folder named ..zip_files.
  std::filesystem::create_directories(inner);
  WriteFile(inner / "...zip", BuildZip({{"1.txt", "1"}, {"2.txt", "2"}}));
  WriteFile(inner / "..zip", BuildZip({{"3.txt", "3"}, {"4.txt", "4"}}));
  for (const char* code : {"CTM_6", "CTM_8"}) {
    SCOPED_TRACE(code);
    // The folders from the previous code are removed, so each code must create them itself.
    std::filesystem::remove_all(inner / "...zip_files");
    std::filesystem::remove_all(inner / "..zip_files");
    WriteList({(inner / "...zip").string(), inner.string() + "/"});
    EXPECT_TRUE(Run(code));
    WriteList({(inner / "..zip").string(), inner.string() + "/"});
    EXPECT_TRUE(Run(code));
    EXPECT_EQ(ReadFile(inner / "...zip_files/1.txt"), "1");
    EXPECT_EQ(ReadFile(inner / "..zip_files/4.txt"), "4");
    // Neither the parent folder nor downloads may receive loose entries from either archive.
    for (const char* stray : {"1.txt", "3.txt"}) {
      EXPECT_FALSE(std::filesystem::exists(dir / stray));
      EXPECT_FALSE(std::filesystem::exists(inner / stray));
    }
  }
}

TEST_F(HandOff, SmartExtract) {
  const auto single = Zip("proj.zip", {{"proj/a.c", "a"}, {"proj/b.c", "b"}});
  WriteList({single.string(), dir.string() + "/"});
  // A single top folder is extracted directly into dir, giving dir/proj/a.c with no extra level.
  EXPECT_TRUE(Run("CTM_8"));
  EXPECT_EQ(ReadFile(dir / "proj/a.c"), "a");
  const auto loose = Zip("loose.zip", {{"a.c", "a"}, {"b.c", "b"}});
  WriteList({loose.string(), dir.string() + "/"});
  // Loose top-level files get a folder named after the archive less its extension.
  EXPECT_TRUE(Run("CTM_8"));
  EXPECT_EQ(ReadFile(dir / "loose/b.c"), "b");
}

TEST_F(HandOff, ExtractWithTheDialog) {
  const auto zip = Zip("d.zip", {{"x.txt", "x"}});
  WriteList({zip.string()});
  windows.answer = std::nullopt;
  // A cancelled dialog extracts nothing and shows no report, but the run is handled.
  EXPECT_TRUE(Run("CTM_2"));
  EXPECT_EQ(windows.asked, 1);
  EXPECT_TRUE(ui.reports.empty());

  windows.answer = app::TExtractToChoice{(dir / "chosen").string(), app::teqt_over, true, false};
  EXPECT_TRUE(Run("CTM_2"));
  EXPECT_EQ(ReadFile(dir / "chosen/x.txt"), "x");
  ASSERT_EQ(ui.reports.size(), 1u) << "the dialog's extraction shows the report";

  WriteList({(dir / "missing.zip").string()});
  windows.asked = 0;
  // An archive that cannot be opened never reaches the dialog. The reason goes through Notify, and
  // the status is 1.
  const app::THandOffResult missing = Run("CTM_2");
  EXPECT_TRUE(missing);
  EXPECT_EQ(windows.asked, 0) << "an archive that cannot be opened is not extracted";
  ASSERT_EQ(windows.notices.size(), 1u) << "and the person is told why";
  EXPECT_EQ(windows.notices[0].body, "missing.zip: 파일이 없습니다.");
  EXPECT_EQ(missing.ExitStatus(), 1);
}

TEST_F(HandOff, ExtractionsThatFallShortAreToldAndEndWithStatusOne) {
  WriteFile(dir / "notes.txt", "plain text, no archive\n");
  const auto good = Zip("good.zip", {{"g.txt", "good"}});
  const auto damaged = DamagedZip("damaged.zip");
  const std::string destination = (dir / "out").string() + "/";
  const std::string folder = dir.string() + "/";
  // The damaged ZIP's line is its name followed by the session's summary: two entries, one of them
  // failed.
  const std::string damagedLine = "damaged.zip: 결과 : 전체 2 (성공 1 / 실패 1)";
  const struct {
    const char* code;
    std::vector<std::string> list;
    std::string body;  // empty: nothing to tell
  } cases[] = {
      {"CTM_3", {(dir / "notes.txt").string(), destination}, "notes.txt: 압축 파일이 아니거나 손상된 파일입니다."},
      {"CTM_3", {(dir / "missing.zip").string(), destination}, "missing.zip: 파일이 없습니다."},
      {"CTM_3", {damaged.string(), destination}, damagedLine},
      {"CTM_3", {good.string(), destination}, ""},
      {"CTM_8", {(dir / "notes.txt").string(), folder}, "notes.txt: 압축 파일이 아니거나 손상된 파일입니다."},
      {"CTM_8", {damaged.string(), folder}, damagedLine},
      {"CTM_8", {good.string(), folder}, ""},
      // Each archive to its own folder: one notice for all that fell short, the rest extracted.
      {"CTM_6",
       {(dir / "notes.txt").string(), folder, good.string(), folder, (dir / "gone.zip").string(), folder,
        damaged.string(), folder},
       "notes.txt: 압축 파일이 아니거나 손상된 파일입니다.\ngone.zip: 파일이 없습니다.\n" + damagedLine},
      {"CTM_2", {(dir / "notes.txt").string()}, "notes.txt: 압축 파일이 아니거나 손상된 파일입니다."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.list.front());
    std::filesystem::remove_all(dir / "out");
    // Removes the folders CTM_6 creates for good.zip and damaged.zip, so each case starts empty.
    for (const char* made : {"good", "damaged"}) std::filesystem::remove_all(dir / made);
    windows.notices.clear();
    ui.errors.clear();
    WriteList(c.list);
    const app::THandOffResult result = Run(c.code);
    EXPECT_TRUE(result);
    // An empty body means a full success, with no notice and status 0. Otherwise exactly one
    // notice, with the fixed summary, carries the body, and the status is 1.
    if (c.body.empty()) {
      EXPECT_TRUE(windows.notices.empty()) << windows.notices.front().body;
      EXPECT_EQ(result.ExitStatus(), 0);
    } else {
      ASSERT_EQ(windows.notices.size(), 1u);
      EXPECT_EQ(windows.notices[0].summary, "압축 풀기를 마치지 못했습니다.");
      EXPECT_EQ(windows.notices[0].body, c.body);
      EXPECT_EQ(result.ExitStatus(), 1);
    }
    // Failures go to the notice, never to the session's error dialogs.
    EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
    // CTM_6 goes on past the failing archives and still extracts the good one and the readable
    // part of the damaged one.
    if (std::string(c.code) == "CTM_6") {
      EXPECT_EQ(ReadFile(dir / "good/g.txt"), "good") << "the archive between the failing ones was extracted";
      EXPECT_EQ(ReadFile(dir / "damaged/ok.txt"), "fine") << "what could be extracted was";
    }
  }

  // In English.
  session.SetLanguage("en-US");
  windows.notices.clear();
  WriteList({(dir / "notes.txt").string(), destination});
  EXPECT_EQ(Run("CTM_3").ExitStatus(), 1);
  ASSERT_EQ(windows.notices.size(), 1u);
  EXPECT_EQ(windows.notices[0].summary, "The extraction did not complete.");
  EXPECT_EQ(windows.notices[0].body, "notes.txt: Not an archive, or the archive is damaged.");
}

TEST_F(HandOff, WhatThePersonChoseOrWasShownNeedsNoNotice) {
  const auto damaged = DamagedZip("damaged.zip");
  const auto good = Zip("good.zip", {{"g.txt", "good"}});

  // The dialog's extraction shows its report, which says what failed: no notice, status 1.
  WriteList({damaged.string()});
  // The dialog's extraction shows a report that lists the failure, so no notice is added, yet the
  // status is still 1.
  windows.answer = app::TExtractToChoice{(dir / "chosen").string(), app::teqt_over, true, false};
  app::THandOffResult result = Run("CTM_2");
  ASSERT_EQ(ui.reports.size(), 1u);
  EXPECT_EQ(ui.reports[0].failed, 1);
  EXPECT_TRUE(windows.notices.empty());
  EXPECT_EQ(result.ExitStatus(), 1);

  // Cancelling the dialog, or declining the password of an encrypted directory: status 0.
  windows.answer = std::nullopt;
  EXPECT_EQ(Run("CTM_2").ExitStatus(), 0);
  const auto src = MakeTempDir("src");
  MakeTree(src, {{"s.txt", "secret"}});
  Make7z(dir / "names.7z", src, "-pright -mhe=on");
  WriteList({(dir / "names.7z").string(), (dir / "out").string() + "/"});
  // nullopt as the scripted password declines it. The run ends with 0 and without a notice.
  ui.passwords = {std::nullopt};
  result = Run("CTM_3");
  EXPECT_EQ(ui.passwordRequests, 1);
  EXPECT_TRUE(windows.notices.empty());
  EXPECT_EQ(result.ExitStatus(), 0);

  // An existing file kept (the answer without a person): nothing failed.
  WriteList({good.string(), (dir / "kept").string() + "/"});
  // With no person to ask, the existing g.txt is kept, and that does not count as a failure.
  WriteFile(dir / "kept/g.txt", "mine");
  EXPECT_EQ(Run("CTM_3").ExitStatus(), 0);
  EXPECT_EQ(ReadFile(dir / "kept/g.txt"), "mine");
  EXPECT_TRUE(windows.notices.empty());
}

TEST_F(HandOff, CompressWithTheDialog) {
  MakeTree(dir / "in", {{"a.txt", "alpha"}, {"docs/b.txt", "beta"}});
  const std::string a = (dir / "in/a.txt").string();
  const std::string docs = (dir / "in/docs").string();
  WriteList({a, docs});
  EXPECT_TRUE(Run("CTM_4"));
  ASSERT_EQ(windows.newArchiveLists.size(), 1u);
  // Each add-list line is name|full path|1|1 for each dropped item.
  EXPECT_EQ(windows.newArchiveLists[0], (std::vector<std::string>{"a.txt|" + a + "|1|1", "docs|" + docs + "|1|1"}));
  EXPECT_EQ(session.Archive(), nullptr) << "cancelled: nothing is written";

  const auto target = dir / "out.7z";
  // a.txt's flags are 0 here and docs keeps 1. Level 9 and password pw follow, and all three
  // entries are still written.
  windows.newArchive = app::TNewArchiveChoice{target.string(), {"a.txt|" + a + "|0|0", "docs|" + docs + "|1|1"}, 9, "pw", 0};
  EXPECT_TRUE(Run("CTM_4"));
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.ArchiveName(), target.string());
  std::set<std::string> paths;
  for (int i = 0; i < session.ItemCount(); ++i) paths.insert(session.Items(i)->PackedName.str());
  EXPECT_EQ(paths, (std::set<std::string>{"a.txt", "docs", "docs/b.txt"}));
  std::string out;
  EXPECT_EQ(RunCommand("7z t -bd -ppw " + ShellQuote(target.string()), &out), 0) << out;
  EXPECT_NE(RunCommand("7z t -bd -pwrong " + ShellQuote(target.string()), &out), 0) << "written with the password";

  // An empty list does not call AskNewArchive: the count stays at 2.
  WriteList({});
  EXPECT_TRUE(Run("CTM_4"));
  EXPECT_EQ(windows.newArchiveLists.size(), 2u) << "an empty list asks nothing";
}

// "Extract (or compress) as administrator": this run is the user's; it hands the command to
// pkexec and waits. pkexec here is a script on PATH that records what it was given and what
// the folder named as the second run's configuration held, then ends with the case's status.
TEST_F(HandOff, AsAdministratorTheCommandGoesThroughPkexecAndNothingIsLeftBehind) {
  WriteList({"/w/a.zip"});
  // The user's settings file; the root run must see an identical copy in its own configuration
  // folder.
  const auto ini = common::AppDataDir() / "Kestrune" / "Velmor" / "Velmor.ini";
  WriteFile(ini, "[config]\nlanguage=ko-KR\n");
  // PATH is saved and restored around each run, so the fake pkexec is found only during the call.
  const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const struct {
    const char* what;
    std::optional<int> status;  // nullopt: no pkexec on PATH
    const char* said;           // a part of the message shown; nullptr: nothing shown
  } cases[] = {
      {"granted", 0, nullptr},
      {"the password dialog was dismissed", 126, nullptr},
      {"no authentication agent, or refused", 127, "polkit"},
      {"pkexec is not installed", std::nullopt, "pkexec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto bin = MakeTempDir("bin");
    const auto record = MakeTempDir("record");
    if (c.status) {
      // The script records its arguments, finds XDG_CONFIG_HOME among them, copies the list and
      // settings it finds there along with that folder's mode, and exits with the case's status.
      WriteFile(bin / "pkexec",
                "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > " + ShellQuote((record / "args").string()) +
                    "\nfor a in \"$@\"; do case \"$a\" in XDG_CONFIG_HOME=*) d=\"${a#XDG_CONFIG_HOME=}\";; esac; done\n"
                    "cat \"$d/Velmor/VelmorTemp.temp\" > " + ShellQuote((record / "list").string()) + "\n"
                    "cat \"$d/Kestrune/Velmor/Velmor.ini\" > " + ShellQuote((record / "ini").string()) + "\n"
                    "stat -c %a \"$d\" > " + ShellQuote((record / "mode").string()) + "\n"
                    "exit " + std::to_string(*c.status) + "\n");
      ASSERT_EQ(::chmod((bin / "pkexec").c_str(), 0755), 0);
    }
    ui.errors.clear();
    // PATH holds only the case's bin folder, so when no script is written, no pkexec is found at
    // all.
    setenv("PATH", bin.c_str(), 1);
    const app::THandOffResult ran = app::RunHandOffCommand(session, {"CTM_2", "--as-administrator"}, windows);
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_TRUE(ran.ran);
    // Status 126 shows nothing and ends with 0. Status 127 and a missing pkexec show an error and
    // end with 1.
    EXPECT_EQ(ran.ExitStatus(), c.said ? 1 : 0) << "what kept the command from running ends the run with 1";
    EXPECT_EQ(windows.asked, 0) << "the user's run never runs the command itself";

    if (c.status) {
      std::vector<std::string> args;
      // Splits the recorded arguments at each newline, one argument per line.
      for (size_t start = 0, end; (end = ReadFile(record / "args").find('\n', start)) != std::string::npos; start = end + 1) {
        args.push_back(ReadFile(record / "args").substr(start, end - start));
      }
      // At least four arguments are expected: /usr/bin/env, XDG_CONFIG_HOME=..., the program path
      // and the code.
      ASSERT_GE(args.size(), 4u);
      EXPECT_EQ(args[0], "/usr/bin/env") << "pkexec clears the environment; env gives back what the run needs";
      EXPECT_EQ(args[args.size() - 2], common::ProgramPath().string());
      // --as-administrator is not passed on; the last argument is the code alone.
      EXPECT_EQ(args.back(), "CTM_2");
      const std::string configArg = args[args.size() - 3];
      ASSERT_EQ(configArg.rfind("XDG_CONFIG_HOME=", 0), 0u);
      // substr(16) drops the 16 characters of "XDG_CONFIG_HOME=".
      const std::filesystem::path config = configArg.substr(16);
      EXPECT_EQ(config.parent_path(), Runtime() / "velmor") << "below the user's own runtime folder";
      // Mode 700 keeps the copied list and settings readable only by their owner.
      EXPECT_EQ(ReadFile(record / "mode"), "700\n");
      EXPECT_EQ(ReadFile(record / "list"), "/w/a.zip\r\n");
      EXPECT_EQ(ReadFile(record / "ini"), ReadFile(ini));
      EXPECT_FALSE(std::filesystem::exists(config)) << "removed when the run as root ended";
    }
    if (c.said) {
      ASSERT_EQ(ui.errors.size(), 1u);
      EXPECT_NE(ui.errors[0].find(c.said), std::string::npos) << ui.errors[0];
    } else {
      EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
    }
    // Nothing is left behind, in the working folder or in the shared temporary folder.
    std::error_code ec;
    // The error_code makes a missing runtime velmor folder end the loop instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(Runtime() / "velmor", ec)) {
      EXPECT_NE(entry.path().filename().string().rfind("admin-", 0), 0u) << entry.path();
    }
    for (const auto& entry : std::filesystem::directory_iterator(common::TempDir())) {
      EXPECT_EQ(entry.path().filename().string().find("velmor-admin"), std::string::npos) << entry.path();
    }
    // The root run reads its own copy, so the list at HandOffListPath is unchanged.
    EXPECT_EQ(ReadFile(app::HandOffListPath()), "/w/a.zip\r\n") << "the user's list stays as the menu wrote it";
  }
}
