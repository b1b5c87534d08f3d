// The writer on its own, over an archive slot of the test's: what it never overwrites, and
// what a failed or stopped write leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/session/archive_opener.h"
#include "app/session/archive_writer.h"
#include "engine/archive_fixtures.h"
#include "session/scripted_ui.h"
#include "support/test_support.h"

using namespace velmor;
using namespace velmor::test;
namespace fs = std::filesystem;

namespace {

// Lists only the names directly in the folder, so any temporary file left beside the archive shows
// up.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A set of packed names, so the order of items does not matter.
std::set<std::string> Paths(const engine::TJclCompressionArchive& archive) {
  std::set<std::string> paths;
  for (size_t i = 0; i < archive.ItemCount(); ++i) paths.insert(archive.Items(i).PackedName.str());
  return paths;
}

// A progress window that does one thing to the write: removes a source once it is listed, or
// presses Stop at the engine's first progress.
class InterferingUI : public ScriptedUI {
 public:
  fs::path removeWhenListed;
  bool stopAtProgress = false;

  // Each progress window it creates reads this object's two settings at the time of every call.
  std::unique_ptr<app::TProgressUI> CreateProgress() override { return std::make_unique<Progress>(*this); }

 private:
  class Progress : public app::TProgressUI {
   public:
    explicit Progress(InterferingUI& ui) : ui_(ui) {}
    void SetCaption(const std::string&) override {}
    void Show() override {}
    void SetArchive(engine::TJclCompressionArchive* archive) override { archive_ = archive; }
    // Stopping goes only through the archive's CancelCurrentOperation flag, and only after
    // SetArchive has supplied an archive; Cancelled always reports false.
    void OnProgress(int64_t, int64_t) override {
      if (ui_.stopAtProgress && archive_) archive_->CancelCurrentOperation = true;
    }
    bool Cancelled() const override { return false; }
    void ShowFinished() override {}
    void ShowName(const std::string&) override {
      // Every listed name removes the same path; fs::remove on a path that is already gone just
      // returns false.
      if (!ui_.removeWhenListed.empty()) fs::remove(ui_.removeWhenListed);
    }

   private:
    InterferingUI& ui_;
    engine::TJclCompressionArchive* archive_ = nullptr;
  };
};

class ArchiveWriterAlone : public testing::Test {
 protected:
  InterferingUI ui;
  app::ArchiveOpener opener{ui, nullptr, MakeTempDir("nested")};
  std::unique_ptr<engine::TJclCompressionArchive> archive;
  app::TNestedSource nested;
  int replaced = 0;
  // writer is built from opener, archive, nested and replaced, so it must be declared after them,
  // because members are built in declaration order; the callback counts each time the slot gets a
  // new archive.
  app::ArchiveWriter writer{ui, opener, {archive, nested, [this] { ++replaced; }}};
  fs::path src = MakeTempDir("src");

  void SetUp() override { MakeTree(src, {{"a.txt", "alpha"}, {"b.txt", "beta"}}); }
};

}  // namespace

TEST_F(ArchiveWriterAlone, ANameThatExistsIsNeverOverwritten) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& folder);
  };
  // The three cases take the target name in different ways: with a regular file, with a link to
  // another file, and with a link whose target does not exist.
  const Case cases[] = {
      {"a file", [](const fs::path& f) { WriteFile(f / "x.zip", "not ours"); }},
      {"a link to a file",
       [](const fs::path& f) {
         WriteFile(f / "victim", "not ours");
         fs::create_symlink(f / "victim", f / "x.zip");
       }},
      {"a link to nothing", [](const fs::path& f) { fs::create_symlink(f / "victim", f / "x.zip"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = MakeTempDir("taken");
    c.make(folder);
    const bool link = fs::is_symlink(folder / "x.zip");
    // The contents are read through a link as well; a dangling link reads as empty because exists
    // follows links.
    const std::string before = fs::exists(folder / "x.zip") ? ReadFile(folder / "x.zip") : "";

    writer.Create((folder / "x.zip").string(), {(src / "a.txt").string()}, 5, "", 0);
    EXPECT_EQ(writer.Result(), 0) << writer.LastError();
    ASSERT_NE(archive, nullptr);
    // The writer picks x(2).zip rather than writing to x.zip or through it.
    EXPECT_EQ(archive->Volumes(0).FileName, (folder / "x(2).zip").string());
    EXPECT_EQ(Paths(*archive), std::set<std::string>{"a.txt"});
    // x.zip stays whatever kind of entry it was, with the same contents.
    EXPECT_EQ(fs::is_symlink(folder / "x.zip"), link);
    if (fs::exists(folder / "x.zip")) {
      EXPECT_EQ(ReadFile(folder / "x.zip"), before);
    } else {
      EXPECT_FALSE(fs::exists(folder / "victim")) << "nothing is written through the link";
    }
  }
  EXPECT_GT(replaced, 0) << "the slot's new archive is announced";
}

TEST_F(ArchiveWriterAlone, AFailedOrStoppedWriteLeavesTheOldArchiveByteIdentical) {
  // Both runs add a 1048576-byte file to a 7z made from a.txt and b.txt. One run removes that file
  // once it is listed, and the other sets the cancel flag at the first progress.
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "a source vanished");
    const fs::path folder = MakeTempDir("keep");
    Make7z(folder / "keep.7z", src);
    const std::string before = ReadFile(folder / "keep.7z");
    archive = opener.Open((folder / "keep.7z").string(), false).archive;
    ASSERT_NE(archive, nullptr);
    WriteFile(src / "new.txt", std::string(1 << 20, 'n'));
    // Only one kind of interference is active in each run; an empty path turns the removal off.
    ui.removeWhenListed = stop ? fs::path() : src / "new.txt";
    ui.stopAtProgress = stop;
    // Errors are cleared so that each run counts only its own.
    ui.errors.clear();

    writer.Add("", {(src / "new.txt").string()});
    EXPECT_EQ(ReadFile(folder / "keep.7z"), before);
    EXPECT_EQ(Names(folder), std::set<std::string>{"keep.7z"}) << "no temporary archive is left";
    if (stop) {
      // The message after << is evaluated only when the expectation fails, which means errors is
      // not empty, so front() has an element.
      EXPECT_TRUE(ui.errors.empty()) << ui.errors.front();
      // The archive is open again as it stands on disk, for the window to show.
      ASSERT_NE(archive, nullptr);
      EXPECT_EQ(archive->Volumes(0).FileName, (folder / "keep.7z").string());
      EXPECT_EQ(Paths(*archive), (std::set<std::string>{"a.txt", "b.txt"}));
    } else {
      // A vanished source fails the write: Result is nonzero, LastError names the file, and
      // exactly one error reaches the UI.
      EXPECT_NE(writer.Result(), 0);
      EXPECT_NE(writer.LastError().find("new.txt"), std::string::npos) << writer.LastError();
      EXPECT_EQ(ui.errors.size(), 1u);
    }
  }
}
