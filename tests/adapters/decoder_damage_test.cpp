// EGG and ALZ archives whose entry list breaks off (cut short, or stopped at the decoder's
// name budget) are reported as damaged exactly as the formats 7z.so reads are: the engine's
// damage flags, the notice above the report's counts, and velmor-cli's message and exit
// status for l, t and x. An LZMA entry beyond the dictionary limit is said to need more
// memory than Velmor allows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session/zip_dm_unit.h"
#include "decoders/egg_fixture_builders.h"
#include "fixtures.h"
#include "support/test_support.h"

namespace velmor::test {
namespace {

using namespace velmor::app;
namespace fs = std::filesystem;
using OS = engine::TJclCompressionOperationSuccess;

class ReportUI : public TSessionUI {
 public:
  bool AskPassword(std::string&) override { return false; }
  TOverwriteAnswer AskOverwrite(const std::string&, uint64_t, engine::FileTime) override {
    return {TOverwriteChoice::Overwrite, true};
  }
  bool ShowReport(const TExtractReport& r) override {
    reports.push_back(r);
    rows.clear();
    for (size_t i = 0; i < r.RowCount(); ++i) rows.push_back(r.Row(i));
    return false;
  }
  // The declared 1 GiB of the dictionary case passes the output guard: go on.
  bool AskContinue(const std::string&) override { return true; }
  std::vector<TExtractReport> reports;
  std::vector<TReportRow> rows;  // of the last report, made when it was shown
};

struct DamageCase {
  const char* what;
  const char* file;
  std::string bytes;
  bool unexpectedEnd, headersError;
  const char* kind;  // as velmor-cli names it; empty when the archive is whole
};

std::vector<DamageCase> DamageCases() {
  const ThreeFileArchive egg = ThreeFileEgg(), alz = ThreeFileAlz();
  return {
      {"EGG whole", "whole.egg", egg.bytes, false, false, ""},
      {"EGG cut before the third entry", "cut.egg", egg.bytes.substr(0, egg.thirdRecord), true, false,
       "unexpected end"},
      {"EGG cut just before the third name", "cut.egg", egg.bytes.substr(0, egg.thirdName), true, false,
       "unexpected end"},
      {"EGG cut inside the third name's header", "cut.egg", egg.bytes.substr(0, egg.thirdName + 5), true, false,
       "unexpected end"},
      {"EGG stopped at the name budget", "names.egg", EggOverTheNameBudget(100), false, true, "headers error"},
      {"ALZ whole", "whole.alz", alz.bytes, false, false, ""},
      {"ALZ cut before the third entry", "cut.alz", alz.bytes.substr(0, alz.thirdRecord), true, false,
       "unexpected end"},
      {"ALZ cut inside the third header", "cut.alz", alz.bytes.substr(0, alz.thirdRecord + 10), true, false,
       "unexpected end"},
      {"ALZ cut just before the third name", "cut.alz", alz.bytes.substr(0, alz.thirdName), true, false,
       "unexpected end"},
  };
}

TEST(DecoderDamage, AListThatBreaksOffIsDamageInTheEngineAndTheReport) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    const fs::path archive = MakeTempDir("arc") / c.file;
    WriteFile(archive, c.bytes);
    ReportUI ui;
    Tzip_dm session(ui);
    session.SetLanguage("ko-KR");
    session.OpenArchive(archive.string(), false);
    ASSERT_NE(session.Archive(), nullptr);
    EXPECT_EQ(session.Archive()->Damage().unexpectedEnd, c.unexpectedEnd);
    EXPECT_EQ(session.Archive()->Damage().headersError, c.headersError);
    EXPECT_FALSE(session.Archive()->Damage().dataAfterEnd);
    const bool damaged = c.unexpectedEnd || c.headersError;
    const std::string notice =
        !damaged ? ""
                 : std::string("압축 파일이 손상되었습니다 (") + (c.unexpectedEnd ? "예기치 않은 끝" : "헤더 오류") +
                       "); 빠진 항목이 있을 수 있습니다.";

    const TExtractReport tested = session.TestArchiveWithReport();
    EXPECT_EQ(tested.notice, notice);
    EXPECT_EQ(tested.failed, 0) << "every listed entry is whole";

    const fs::path dest = MakeTempDir("dest");
    session.Archive_Sel_Init();
    session.ExtractArchive(dest.string(), teqt_over, true, true, /*ShowResult=*/true, false);
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].notice, notice);
    if (std::string(c.file) != "names.egg") {
      EXPECT_EQ(ReadFile(dest / "a.txt"), "contents of a.txt");
      EXPECT_EQ(ReadFile(dest / "b.txt"), "contents of b.txt");
    }
  }

  // The window's report says it in the chosen language.
  const fs::path archive = MakeTempDir("arc") / "cut.egg";
  WriteFile(archive, DamageCases()[1].bytes);
  ReportUI ui;
  Tzip_dm session(ui);
  session.SetLanguage("en-US");
  session.OpenArchive(archive.string(), false);
  ASSERT_NE(session.Archive(), nullptr);
  EXPECT_EQ(session.TestArchiveWithReport().notice, "The archive is damaged (unexpected end); entries may be missing.");
}

TEST(DecoderDamage, VelmorCliSaysSoAndFailsInListTestAndExtract) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    const fs::path archive = MakeTempDir("arc") / c.file;
    WriteFile(archive, c.bytes);
    const bool damaged = c.unexpectedEnd || c.headersError;
    const std::string said = std::string("velmor-cli: the archive is damaged (") + c.kind + "); entries may be missing\n";
    const std::string quoted = ShellQuote(archive.string());
    const fs::path dest = MakeTempDir("dest");
    for (const std::string& command :
         {"l " + quoted, "t " + quoted, "x " + quoted + " " + ShellQuote(dest.string()) + " </dev/null"}) {
      SCOPED_TRACE(command.substr(0, 1));
      const fs::path errors = MakeTempDir("err") / "stderr";
      std::string out;
      const int status = RunCommand("(" + Cli() + " " + command + " 2>" + ShellQuote(errors.string()) + ")", &out);
      const std::string err = ReadFile(errors);
      EXPECT_EQ(status, damaged ? 1 : 0) << out << err;
      if (!damaged) {
        EXPECT_EQ(err, "") << out;
      } else if (std::string(c.file) == "names.egg") {
        // Its 60,000-byte folder name cannot be written: x also says those entries failed.
        EXPECT_NE(err.find(said), std::string::npos) << out << err;
      } else {
        EXPECT_EQ(err, said) << out;
      }
      if (std::string(c.file) != "names.egg") {
        EXPECT_NE(out.find("b.txt"), std::string::npos) << out;
      }
    }
  }
}

// 1 MiB of zeros claiming 1 GiB, packed with a 512 MiB dictionary: refused before the
// dictionary is allocated, for the memory it needs, in the terminal and in the report.
TEST(DecoderDamage, AnLzmaDictionaryBeyondTheLimitNeedsMoreMemoryThanVelmorAllows) {
  const std::string zeros(1 << 20, '\0');
  EggFixture egg;
  EggFixtureFile file;
  file.name = "zeros.bin";
  file.blocks = {EggLzmaBlock(zeros, 512u << 20)};
  file.blockMethod = 4;
  file.sizeOverride = 1u << 30;
  EggFixtureFile small;
  small.name = "small.txt";
  small.blocks = {"small"};
  egg.files = {file, small};
  const fs::path archive = MakeTempDir("arc") / "dictionary.egg";
  WriteFile(archive, egg.Build());

  std::string out;
  EXPECT_EQ(RunCommand(Cli() + " t " + ShellQuote(archive.string()), &out), 1) << out;
  EXPECT_NE(out.find("FAILED (needs more memory than Velmor allows)\tzeros.bin\n"), std::string::npos) << out;
  EXPECT_NE(out.find("OK\tsmall.txt\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("damaged"), std::string::npos) << out;

  for (const auto& [language, text] : {std::pair{"ko-KR", "실패 (Velmor가 허용하는 것보다 많은 메모리 필요)"},
                                       std::pair{"en-US", "Failed (needs more memory than Velmor allows)"}}) {
    SCOPED_TRACE(language);
    ReportUI ui;
    Tzip_dm session(ui);
    session.SetLanguage(language);
    session.OpenArchive(archive.string(), false);
    ASSERT_NE(session.Archive(), nullptr);
    const fs::path dest = MakeTempDir("dest");
    session.Archive_Sel_Init();
    session.ExtractArchive(dest.string(), teqt_over, true, true, /*ShowResult=*/true, false);
    ASSERT_EQ(ui.reports.size(), 1u);
    EXPECT_EQ(ui.reports[0].notice, "");
    EXPECT_EQ(ui.reports[0].failed, 1);
    bool found = false;
    for (const TReportRow& row : ui.rows) {
      if (row.result != OS::osMemoryLimit) continue;
      found = true;
      EXPECT_EQ(row.outcome, text);
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(fs::exists(dest / "zeros.bin"));
    EXPECT_EQ(ReadFile(dest / "small.txt"), "small");
  }
}

}  // namespace
}  // namespace velmor::test
