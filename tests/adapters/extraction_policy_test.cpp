// The session's extraction rules hold for the decoder formats: the duplicate policy (rename,
// skip, stop) reaches each decoder through its path or overwrite question, a selection writes
// only the chosen entries, and without the stored folders clashing names are told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "app/session/zip_dm_unit.h"
#include "engine/compression_error.h"
#include "expected_listings.h"
#include "fixtures.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

using namespace velmor::app;
namespace fs = std::filesystem;

// Scripted session UI: it declines every password question, answers every overwrite question with
// the preset `answer` while recording which target was asked about, and keeps a copy of each
// report shown so a test can read it after the extraction returns.
class ScriptUI : public TSessionUI {
 public:
  bool AskPassword(std::string&) override { return false; }
  // The full destination path is recorded, so tests compare it with `(dest / path).string()`, not
  // with the stored entry path.
  TOverwriteAnswer AskOverwrite(const std::string& file, uint64_t, engine::FileTime) override {
    asked.push_back(file);
    return answer;
  }
  bool ShowReport(const TExtractReport& r) override {
    report = r;
    rows.clear();
    for (size_t i = 0; i < r.RowCount(); ++i) rows.push_back(r.Row(i));
    return false;
  }
  // Starts as Skip with its flag set; only the Stop test replaces it before extracting.
  TOverwriteAnswer answer{TOverwriteChoice::Skip, true};
  std::vector<std::string> asked;
  TExtractReport report;
  std::vector<TReportRow> rows;  // made when the report was shown
};

// Keeps the sample's non-directory entries in the listing's order, not the engine's; `at()` throws
// `std::out_of_range` for a sample with no listing, which fails the test.
std::vector<ExpectedEntry> FilesOf(const std::string& sample) {
  std::vector<ExpectedEntry> files;
  const auto listings = ExpectedSampleListings();
  for (const auto& e : listings.at(sample)) {
    if (!e.directory) files.push_back(e);
  }
  return files;
}

// The name a rename gives a clash: "(2)" goes between stem and extension in the same folder, e.g.
// "/d/x/a.txt" becomes "/d/x/a(2).txt" and "/d/README" becomes "/d/README(2)".
std::string Renamed(const std::string& path) {
  const fs::path p(path);
  return (p.parent_path() / (p.stem().string() + "(2)" + p.extension().string())).string();
}

class DecoderExtraction : public ::testing::TestWithParam<const char*> {
 protected:
  // Each parameter is a sample path; at least three files are required so the tests have distinct
  // first, middle and last files, and `files_[1]` exists.
  void SetUp() override {
    session_ = std::make_unique<Tzip_dm>(ui_);
    session_->OpenArchive(Sample(GetParam()).string(), false);
    ASSERT_NE(session_->Archive(), nullptr);
    files_ = FilesOf(GetParam());
    ASSERT_GE(files_.size(), 3u);
  }
  // With `all` true the selection is reset through `Archive_Sel_Init` first; with `all` false the
  // caller's Selected flags decide what is written. Tests read `ui_.report` and `ui_.rows`
  // afterwards, filled through `ShowReport`.
  void Extract(const fs::path& dest, TExtract_Q_Type policy, bool useTree = true, bool all = true) {
    if (all) session_->Archive_Sel_Init();
    session_->ExtractArchive(dest.string(), policy, useTree, all, /*ShowResult=*/true, false);
  }
  // The entry's position in the engine's order.
  size_t IndexOf(const std::string& path) {
    // Linear search by PackedName; a missing path records a non-fatal failure and returns 0, so
    // the test goes on using the first entry.
    for (size_t i = 0; i < session_->Archive()->ItemCount(); ++i) {
      if (session_->Archive()->Items(i).PackedName == path) return i;
    }
    ADD_FAILURE() << path;
    return 0;
  }
  ScriptUI ui_;
  std::unique_ptr<Tzip_dm> session_;
  std::vector<ExpectedEntry> files_;
};

// Three extractions into one folder: overwrite fills it, then one file gets local content; rename
// must keep that content and write the archive's copy under `Renamed`'s name, and skip must leave
// it alone.
TEST_P(DecoderExtraction, RenameKeepsTheExistingFileAndSkipLeavesIt) {
  const fs::path dest = MakeTempDir("dest");
  Extract(dest, teqt_over);
  EXPECT_EQ(ui_.report.failed, 0);
  EXPECT_EQ(ui_.report.succeeded, static_cast<int>(files_.size()));
  const ExpectedEntry& victim = files_[1];
  WriteFile(dest / victim.path, "mine");

  Extract(dest, teqt_Newname);
  EXPECT_EQ(ui_.report.failed, 0);
  EXPECT_EQ(ReadFile(dest / victim.path), "mine");
  // `Renamed` gets the absolute destination path, so the report row is matched on the absolute
  // renamed path.
  const std::string renamed = Renamed((dest / victim.path).string());
  EXPECT_EQ(FileCrc32(renamed), victim.crc);
  EXPECT_TRUE(std::any_of(ui_.rows.begin(), ui_.rows.end(),
                          [&](const TReportRow& r) { return r.path == renamed && r.result == engine::TJclCompressionOperationSuccess::osOK; }));

  // Every file already exists from the first extraction, so each entry is skipped, not only the
  // victim, which is why neither count moves.
  Extract(dest, teqt_pass);
  EXPECT_EQ(ReadFile(dest / victim.path), "mine");
  EXPECT_EQ(session_->Archive()->Items(IndexOf(victim.path)).OperationSuccess,
            engine::TJclCompressionOperationSuccess::osSkip);
  EXPECT_EQ(ui_.report.succeeded, 0);
  EXPECT_EQ(ui_.report.failed, 0);
}

TEST_P(DecoderExtraction, StopEndsTheExtractionAtTheClashingEntry) {
  const fs::path dest = MakeTempDir("dest");
  // The clash is a file in the middle of the archive's order.
  std::vector<ExpectedEntry> byOrder = files_;
  std::sort(byOrder.begin(), byOrder.end(),
            [&](const ExpectedEntry& a, const ExpectedEntry& b) { return IndexOf(a.path) < IndexOf(b.path); });
  const ExpectedEntry& clash = byOrder[byOrder.size() / 2];
  fs::create_directories((dest / clash.path).parent_path());
  WriteFile(dest / clash.path, "mine");
  // The Stop answer applies to the first question; in a fresh folder only the clash can cause one.
  ui_.answer = {TOverwriteChoice::Stop, false};

  Extract(dest, teqt_Req);
  // Exactly one question, about the clash; entries after it are never asked about.
  ASSERT_EQ(ui_.asked, std::vector<std::string>{(dest / clash.path).string()});
  EXPECT_EQ(ReadFile(dest / clash.path), "mine");
  // The clash stays in the expected set because the local "mine" file is kept.
  std::set<std::string> expected{clash.path};
  for (const ExpectedEntry& f : byOrder) {
    if (IndexOf(f.path) < IndexOf(clash.path)) {
      expected.insert(f.path);
      EXPECT_EQ(FileCrc32(dest / f.path), f.crc) << f.path;
    }
  }
  EXPECT_EQ(FilesBelow(dest), expected);  // nothing after the clash, no partial files
}

TEST_P(DecoderExtraction, ASelectionWritesOnlyTheChosenEntries) {
  const fs::path dest = MakeTempDir("dest");
  // The selection is reset before the two entries are marked; `Extract` then runs with `all` false
  // so it does not reset it again.
  session_->Archive_Sel_Init();
  const ExpectedEntry& first = files_.front();
  const ExpectedEntry& last = files_.back();
  session_->Archive()->Items(IndexOf(first.path)).Selected = true;
  session_->Archive()->Items(IndexOf(last.path)).Selected = true;
  Extract(dest, teqt_over, true, /*all=*/false);
  // `FilesBelow` leaves out directories, so the folders made for the two files do not count.
  EXPECT_EQ(FilesBelow(dest), (std::set<std::string>{first.path, last.path}));
  EXPECT_EQ(FileCrc32(dest / first.path), first.crc);
  EXPECT_EQ(FileCrc32(dest / last.path), last.crc);
}

TEST_P(DecoderExtraction, WithoutFoldersClashingNamesAreToldApart) {
  const fs::path dest = MakeTempDir("dest");
  // Without folders every file lands directly in `dest`; entries with the same name in different
  // folders clash and rename tells them apart. Comparing CRC multisets checks that each entry's
  // data arrived exactly once, whatever its name.
  Extract(dest, teqt_Newname, /*useTree=*/false);
  EXPECT_EQ(ui_.report.failed, 0);
  std::multiset<uint32_t> want, got;
  for (const ExpectedEntry& f : files_) want.insert(f.crc);
  for (const std::string& name : FilesBelow(dest)) {
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    got.insert(FileCrc32(dest / name));
  }
  EXPECT_EQ(got, want);
}

// A handler that throws while a decoder runs ends the extraction with the handler's reason:
// nothing crosses into the decoder library, and no partial file is left.
TEST_P(DecoderExtraction, AThrowingHandlerEndsTheExtractionWithItsReason) {
  engine::TJclCompressionArchive& archive = *session_->Archive();
  const std::vector<std::pair<const char*, std::function<void()>>> hooks = {
      {"OnProgress", [&] { archive.OnProgress = [](int64_t, int64_t) { throw std::runtime_error("progress broke"); }; }},
      {"OnExtract", [&] {
         archive.OnExtract = [](uint32_t, std::string&, engine::ComPtr<engine::ISequentialOutStream>&) -> bool {
           throw std::runtime_error("extract broke");
         };
       }},
  };
  // One handler is installed at a time; both are cleared and the operation results reset first, so
  // a handler from the previous round cannot fire.
  for (const auto& [name, install] : hooks) {
    SCOPED_TRACE(name);
    archive.OnProgress = nullptr;
    archive.OnExtract = nullptr;
    archive.ClearOperationSuccess();
    install();
    const fs::path dest = MakeTempDir("dest");
    try {
      // `ExtractAll` is called on the engine archive directly, bypassing the session, so the
      // exception reaches the test.
      archive.ExtractAll(dest.string(), true);
      ADD_FAILURE() << "the extraction went through";
    } catch (const engine::EJclCompressionError& e) {
      // " broke" matches both messages, showing the handler's own reason is carried in the error.
      EXPECT_NE(std::string(e.what()).find(" broke"), std::string::npos) << e.what();
      // A cancel surfaces as the `EJclCompressionAbort` subtype; a handler failure must not.
      EXPECT_EQ(dynamic_cast<const engine::EJclCompressionAbort*>(&e), nullptr) << "reported as a cancel";
    }
    // Any name containing ".velmor-" counts as a leftover partial file.
    for (const auto& file : FilesBelow(dest)) EXPECT_EQ(file.find(".velmor-"), std::string::npos) << file;
  }
  // The session keeps this archive until teardown, so the throwing handlers are removed.
  archive.OnProgress = nullptr;
  archive.OnExtract = nullptr;
}

// An extraction given as a request and an observer asks the observer, not the archive's
// events, every question of a decoder format: the duplicate decision (here: every file goes
// under another name) and the progress; the events are as they were afterwards.
TEST_P(DecoderExtraction, AnObserverAnswersTheDecodersQuestions) {
  const fs::path dest = MakeTempDir("dest");
  // Records the last total passed to `Progress` and each proposed target, and appends ".copy" to
  // each, so a written file shows the observer's answer was used.
  struct Recorder final : engine::ExtractObserver {
    std::vector<std::string> targets;
    uint64_t total = 0;
    void Progress(uint64_t, uint64_t t) override { total = t; }
    void DecideTarget(uint32_t, std::string& fileName, engine::ComPtr<engine::ISequentialOutStream>&) override {
      targets.push_back(fileName);
      fileName += ".copy";
    }
  } observer;
  engine::TJclCompressionArchive& archive = *session_->Archive();
  bool eventAsked = false;
  // This event must not run during an observed extraction, yet must still be installed afterwards.
  archive.OnExtract = [&eventAsked](uint32_t, std::string&, engine::ComPtr<engine::ISequentialOutStream>&) {
    eventAsked = true;
    return true;
  };
  engine::ExtractRequest request;
  request.all = true;
  request.destination = dest.string();
  const engine::ExtractReport report = archive.Extract(request, observer);

  EXPECT_FALSE(eventAsked);
  EXPECT_FALSE(report.cancelled);
  EXPECT_EQ(report.Failed(), 0u);
  EXPECT_GT(observer.total, 0u);
  // For each file the observer was offered `dest/path`, that name stays absent, and the ".copy"
  // file has the listed size.
  for (const auto& file : files_) {
    const fs::path target = dest / file.path;
    EXPECT_NE(std::find(observer.targets.begin(), observer.targets.end(), target.string()), observer.targets.end())
        << file.path;
    EXPECT_FALSE(fs::exists(target)) << file.path;
    EXPECT_EQ(fs::file_size(target.string() + ".copy"), file.size) << file.path;
  }
  ASSERT_TRUE(archive.OnExtract) << "the archive's own event is back";
  std::string name;
  engine::ComPtr<engine::ISequentialOutStream> none;
  // Calling the event directly sets `eventAsked`, showing the original handler is back rather than
  // a replacement.
  archive.OnExtract(0, name, none);
  EXPECT_TRUE(eventAsked);
  archive.OnExtract = nullptr;
}

// One sample per decoder format. The name generator turns each path into a name gtest accepts,
// e.g. "ace/v1/ZGFX2.ace" becomes "ace_v1_ZGFX2_ace".
INSTANTIATE_TEST_SUITE_P(Samples, DecoderExtraction,
                         ::testing::Values("egg/low.alz", "ace/v1/ZGFX2.ace", "lzx/amiga.lzx"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(AceNameList, EntriesOnlyMatchedByTheDecodersWildcardsAreNotWritten) {
  // The decoder's name list treats "*" as a wildcard and ignores case, so choosing "a*c.txt"
  // also matches the other two entries; neither may reach the disk or replace a file.
  const fs::path arc = MakeTempDir("arc") / "names.ace";
  // "abc.txt" and "ABC.TXT" differ only in case, so the case-blind match reaches both.
  WriteFile(arc, BuildStoredAce({{"a*c.txt", "star"}, {"abc.txt", "plain"}, {"ABC.TXT", "upper"}}));
  ScriptUI ui;
  Tzip_dm session(ui);
  session.OpenArchive(arc.string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  ASSERT_EQ(session.Archive()->ItemCount(), 3u);
  const fs::path dest = MakeTempDir("dest");
  WriteFile(dest / "abc.txt", "keep");
  session.Archive_Sel_Init();
  // Members are listed in stored order, so item 0 is "a*c.txt".
  session.Archive()->Items(0).Selected = true;
  session.ExtractArchive(dest.string(), teqt_over, true, false, true, false);
  EXPECT_EQ(FilesBelow(dest), (std::set<std::string>{"a*c.txt", "abc.txt"}));
  EXPECT_EQ(ReadFile(dest / "a*c.txt"), "star");
  // "keep" shows the matched "abc.txt" did not replace the local file despite the overwrite
  // policy.
  EXPECT_EQ(ReadFile(dest / "abc.txt"), "keep");
  EXPECT_EQ(ui.report.succeeded, 1);
}

}  // namespace
}  // namespace velmor::test
