// What an extraction through the session keeps per file while its report is shown: the rows
// are made when shown, and no path is kept per entry, so a million files stay within reach of
// the listing's own memory. Counted in heap bytes in use (not timed).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "app/session/zip_dm_unit.h"
#include "support/heap_in_use.h"
#include "support/test_support.h"
#include "support/zip_builder.h"

using namespace velmor;
using namespace velmor::test;

namespace {

constexpr size_t kEntries = 20000;

std::string EntryName(size_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%03zu/e%07zu", i % 100, i);
  return name;
}

// Notes the heap in use while the report is shown, and one row of it made there.
class MeasuringUI : public app::TSessionUI {
 public:
  bool AskPassword(std::string&) override { return false; }
  bool ShowReport(const app::TExtractReport& report) override {
    heapWhileShown = HeapInUse();
    rows = report.RowCount();
    total = report.total;
    if (rows) last = report.Row(rows - 1);
    return false;
  }
  size_t heapWhileShown = 0;
  size_t rows = 0;
  int total = 0;
  app::TReportRow last;
};

}  // namespace

TEST(ExtractionReportMemory, KeepsUnder16BytesPerFileWhileTheReportIsShown) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not report to mallinfo2";
#endif
  const auto dir = MakeTempDir("report-mem");
  const auto zip = dir / "empty.zip";
  {
    std::vector<ZipEntrySpec> specs;
    specs.reserve(kEntries);
    for (size_t i = 0; i < kEntries; ++i) specs.push_back({EntryName(i), ""});
    WriteFile(zip, BuildZip(specs));
  }
  MeasuringUI ui;
  app::Tzip_dm session(ui);
  session.SetLanguage("ko-KR");
  session.OpenArchive(zip.string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  ASSERT_EQ(session.ItemCount(), static_cast<int>(kEntries));
  session.Archive_Sel_Init();

  const auto out = dir / "out";
  const size_t before = HeapInUse();
  session.ExtractArchive(out.string(), app::teqt_over, /*UseTree=*/true, /*SelectAll=*/true, /*ShowResult=*/true,
                         /*OpenFolder=*/false);
  ASSERT_EQ(ui.rows, kEntries);
  EXPECT_EQ(ui.total, static_cast<int>(kEntries));
  EXPECT_EQ(ui.last.path, (out / EntryName(kEntries - 1)).string()) << "rows come in the sorted order, full paths";
  EXPECT_EQ(ui.last.outcome, "성공");
  EXPECT_TRUE(std::filesystem::exists(ui.last.path));
  const double perFile = (static_cast<double>(ui.heapWhileShown) - static_cast<double>(before)) / kEntries;
  EXPECT_LT(perFile, 16.0) << "heap bytes per file while the report is shown";
}
