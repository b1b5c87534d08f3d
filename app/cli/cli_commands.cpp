#include "app/cli/cli_commands.h"

#include <cstdio>

namespace velmor::cli {
namespace {

bool Open(app::Tzip_dm& session, const std::string& archive, std::ostream& err) {
  session.OpenArchive(archive, false);
  if (session.Archive()) return true;
  err << "velmor-cli: cannot open " << archive << " as an archive (unknown format, damaged, or a wrong password)\n";
  return false;
}

}  // namespace

std::string ListLine(const engine::TJclCompressionItem& item) {
  char crc[16] = "";
  if (item.HasCRC && !item.Directory()) std::snprintf(crc, sizeof crc, "%08X", item.CRC);
  std::string line;
  line += item.Directory() ? 'D' : 'F';
  line += '\t' + std::to_string(item.FileSize);
  line += '\t' + std::to_string(item.PackedSize);
  line += '\t';
  line += crc;
  line += '\t';
  line += item.Encrypted ? '1' : '0';
  line += '\t' + item.PackedName;
  return line;
}

int CommandList(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err) {
  if (!Open(session, archive, err)) return kExitCannotOpen;
  for (const auto* item : session.SortedItems()) out << ListLine(*item) << '\n';
  out.flush();
  return kExitOk;
}

int CommandExtract(app::Tzip_dm& session, TerminalUI& ui, const std::string& archive, const std::string& dest,
                   app::TExtract_Q_Type policy, bool keepPaths, std::ostream& out, std::ostream& err) {
  if (!Open(session, archive, err)) return kExitCannotOpen;
  session.Archive_Sel_Init();
  session.ExtractArchive(dest, policy, keepPaths, /*SelectAll=*/true, /*ShowResult=*/true, /*OpenFolder=*/false);
  const auto& report = ui.LastReport();
  if (report.rows.empty() && session.HasEncryptedItem() && session.Archive()->Password.empty()) {
    err << "velmor-cli: no password given; nothing extracted\n";
    return kExitEntryFailed;
  }
  // Entries that never got a row (stopped, or refused before a name was known) still count.
  int failed = 0;
  for (int i = 0; i < session.ItemCount(); ++i) {
    const auto* item = session.Items(i);
    if (engine::IsFailure(item->OperationSuccess)) ++failed;
    if (item->OperationSuccess == engine::TJclCompressionOperationSuccess::osNoOperation && !item->Directory()) ++failed;
  }
  out.flush();
  if (failed) err << "velmor-cli: " << failed << " entr" << (failed == 1 ? "y" : "ies") << " failed\n";
  return failed ? kExitEntryFailed : kExitOk;
}

int CommandTest(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err) {
  if (!Open(session, archive, err)) return kExitCannotOpen;
  const bool ok = session.TestArchive();
  int failed = 0;
  for (const auto* item : session.SortedItems()) {
    if (item->Directory()) continue;
    out << OutcomeWord(item->OperationSuccess) << '\t' << item->PackedName << '\n';
    if (item->OperationSuccess != engine::TJclCompressionOperationSuccess::osOK) ++failed;
  }
  out.flush();
  if (!ok || failed) {
    err << "velmor-cli: " << failed << " entr" << (failed == 1 ? "y" : "ies") << " failed the test\n";
    return kExitEntryFailed;
  }
  return kExitOk;
}

}  // namespace velmor::cli
