/*
 * Implements the command-line commands on top of a session object. Each command opens the archive
 * through Open, which turns an open failure into one message, then drives the session and maps
 * outcomes to the exit codes. Results meant for scripts go to out, with names escaped by
 * EscapeControls. Diagnostics go to err, each prefixed "velmor-cli:". Listing, extraction and
 * testing also check ReportDamage, so a damaged archive fails the command even when every entry
 * went through.
 */
#include "app/cli/cli_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/dialog_logic/add_list_model.h"
#include "app/cli/zip_name_prefix.h"
#include "common/text_controls.h"
#include "engine/format_registry.h"

namespace velmor::cli {
namespace {

// A null Archive after OpenArchive is the only failure signal; LastOpenFailure then picks the
// message, and any unlisted reason is reported as an unknown format or damage.
bool Open(app::Tzip_dm& session, const std::string& archive, std::ostream& err) {
  session.OpenArchive(archive, false);
  if (session.Archive()) return true;
  switch (session.LastOpenFailure()) {
    case app::TOpenFailure::NoSuchFile:
      err << "velmor-cli: cannot open " << archive << ": no such file\n";
      break;
    case app::TOpenFailure::WrongPassword:
      err << "velmor-cli: cannot open " << archive << ": wrong password\n";
      break;
    case app::TOpenFailure::NoPassword:
      err << "velmor-cli: cannot open " << archive << ": its names are encrypted and no password was given\n";
      break;
    default:
      err << "velmor-cli: cannot open " << archive << " as an archive (unknown format or damaged)\n";
      break;
  }
  return false;
}

// Says on standard error what the format library found wrong with the archive as a whole;
// true when it found anything.
bool ReportDamage(const engine::TJclCompressionArchive& archive, std::ostream& err) {
  const engine::ArchiveDamage& damage = archive.Damage();
  if (!damage.Any()) return false;
  std::string why;
  // Joins the found parts with ", ", so headers error plus unexpected end reads "headers error,
  // unexpected end".
  auto add = [&why](const char* part) { why += (why.empty() ? "" : ", ") + std::string(part); };
  if (damage.headersError) add("headers error");
  if (damage.unexpectedEnd) add("unexpected end");
  if (damage.dataAfterEnd) add("data after the end");
  err << "velmor-cli: the archive is damaged (" << why << "); entries may be missing\n";
  return true;
}

// A local file header at the start, as a ZIP that is not a self-extractor begins.
bool StartsLikeZip(const std::string& archive) {
  std::ifstream in(archive, std::ios::binary);
  char head[4] = {};
  in.read(head, 4);
  // A file shorter than four bytes fails the gcount test.
  return in.gcount() == 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4;
}

}  // namespace

std::string ListLine(const engine::TJclCompressionItem& item) {
  char crc[16] = "";
  // Directories and formats without a CRC leave the field empty; %08X pads, so a CRC of 0x1A2B
  // prints as 00001A2B.
  if (item.HasCRC && !item.Directory()) std::snprintf(crc, sizeof crc, "%08X", item.CRC);
  std::string line;
  line += item.Directory() ? 'D' : 'F';
  line += '\t' + std::to_string(item.FileSize);
  line += '\t' + std::to_string(item.PackedSize);
  line += '\t';
  line += crc;
  line += '\t';
  line += item.Encrypted ? '1' : '0';
  line += '\t' + common::EscapeControls(item.PackedName);
  return line;
}

int CommandList(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err) {
  if (!Open(session, archive, err)) return kExitCannotOpen;
  for (const auto* item : session.SortedItems()) out << ListLine(*item) << '\n';
  out.flush();
  // A list that broke off at damage is not the whole archive.
  return ReportDamage(*session.Archive(), err) ? kExitEntryFailed : kExitOk;
}

int CommandListNames(app::Tzip_dm& session, const std::string& archive, int limit, std::ostream& out,
                     std::ostream& err) {
  // A ZIP's first names come straight from the start of its central directory (without loading
  // the format library at all).
  if (StartsLikeZip(archive)) {
    // When FirstZipFileNames gives an empty optional, control falls through to opening the archive
    // normally, so such a ZIP is still listed.
    if (auto names = FirstZipFileNames(archive, limit, session.ReadingNameDecoding())) {
      for (const std::string& name : *names) out << common::EscapeControls(name) << '\n';
      out.flush();
      return kExitOk;
    }
  }
  if (!Open(session, archive, err)) return kExitCannotOpen;
  // The archive's own order, not the session's sorted one.
  const engine::TJclCompressionArchive& opened = *session.Archive();
  int printed = 0;
  // Directories are skipped without counting, so limit counts files only.
  for (size_t i = 0; i < opened.ItemCount() && printed < limit; ++i) {
    const engine::TJclCompressionItem& item = opened.Items(i);
    if (item.Directory()) continue;
    out << common::EscapeControls(item.PackedName) << '\n';
    ++printed;
  }
  out.flush();
  return kExitOk;
}

int ParseNameLimit(const std::string& text) {
  // Allowing at most four digits keeps n well within int before the range check: "0006" gives 6,
  // while "1001" and "0" give -1.
  if (text.empty() || text.size() > 4) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 1000 ? n : -1;
}

int CommandExtract(app::Tzip_dm& session, TerminalUI& ui, const std::string& archive, const std::string& dest,
                   app::TExtract_Q_Type policy, bool keepPaths, std::ostream& out, std::ostream& err) {
  if (!Open(session, archive, err)) return kExitCannotOpen;
  session.Archive_Sel_Init();
  // Per-entry outcomes are read back afterwards from each item's OperationSuccess, not from this
  // call.
  session.ExtractArchive(dest, policy, keepPaths, /*SelectAll=*/true, /*ShowResult=*/true, /*OpenFolder=*/false);
  if (session.ExtractRefused()) {
    err << "velmor-cli: nothing extracted\n";
    return kExitEntryFailed;
  }
  // No report rows, an encrypted item and an empty password together are reported as a missing
  // password, before any entries are counted.
  if (ui.LastReportRows() == 0 && session.HasEncryptedItem() && session.Archive()->Password.empty()) {
    err << "velmor-cli: no password given; nothing extracted\n";
    return kExitEntryFailed;
  }
  // Entries that never got a row (stopped, or refused before a name was known) still count.
  int failed = 0;
  int wrongPassword = 0;
  for (int i = 0; i < session.ItemCount(); ++i) {
    const auto* item = session.Items(i);
    if (engine::IsFailure(item->OperationSuccess)) ++failed;
    // A file left at osNoOperation was never processed and counts as failed; directories at
    // osNoOperation are not counted.
    if (item->OperationSuccess == engine::TJclCompressionOperationSuccess::osNoOperation && !item->Directory()) ++failed;
    if (item->OperationSuccess == engine::TJclCompressionOperationSuccess::osWrongPassword) ++wrongPassword;
  }
  out.flush();
  if (wrongPassword) {
    err << "velmor-cli: wrong password for " << wrongPassword << " entr" << (wrongPassword == 1 ? "y" : "ies") << "\n";
  }
  if (failed) err << "velmor-cli: " << failed << " entr" << (failed == 1 ? "y" : "ies") << " failed\n";
  if (session.Archive()->StoppedByOutputLimit) {
    err << "velmor-cli: stopped: the extraction wrote over 1,000 times the archive's size (--force goes on)\n";
  }
  const bool damaged = ReportDamage(*session.Archive(), err);
  // Any failed entry, any damage, or a stop at the output limit gives kExitEntryFailed.
  return failed || damaged || session.Archive()->StoppedByOutputLimit ? kExitEntryFailed : kExitOk;
}

int CommandTest(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err) {
  if (!Open(session, archive, err)) return kExitCannotOpen;
  // TestArchive's own result fails the command even when every listed file reported osOK.
  const bool ok = session.TestArchive();
  int failed = 0;
  // Directories get no line, and any outcome other than osOK counts as a failure.
  for (const auto* item : session.SortedItems()) {
    if (item->Directory()) continue;
    out << OutcomeWord(item->OperationSuccess) << '\t' << common::EscapeControls(item->PackedName) << '\n';
    if (item->OperationSuccess != engine::TJclCompressionOperationSuccess::osOK) ++failed;
  }
  out.flush();
  const bool damaged = ReportDamage(*session.Archive(), err);
  if (!ok || failed) {
    err << "velmor-cli: " << failed << " entr" << (failed == 1 ? "y" : "ies") << " failed the test\n";
    return kExitEntryFailed;
  }
  return damaged ? kExitEntryFailed : kExitOk;
}

int64_t ParseVolumeSize(const std::string& text) {
  if (text.empty()) return -1;
  size_t used = 0;
  long long number = 0;
  try {
    // stoll throws on text without a leading number or out of range; used marks where the number
    // ends and the unit begins.
    number = std::stoll(text, &used);
  } catch (...) {
    return -1;
  }
  if (number < 0) return -1;
  std::string unit = text.substr(used);
  // One trailing "B" or "b" is dropped first, so "10MB" and "10M" agree and "10B" means plain
  // bytes.
  if (!unit.empty() && (unit.back() == 'B' || unit.back() == 'b')) unit.pop_back();
  int64_t factor = 1;
  if (unit == "K" || unit == "k") factor = 1024;
  else if (unit == "M" || unit == "m") factor = 1024 * 1024;
  else if (unit == "G" || unit == "g") factor = 1024LL * 1024 * 1024;
  else if (!unit.empty()) return -1;
  // "10M" gives number 10, unit "M", factor 1048576, result 10485760.
  return number * factor;
}

int CommandAdd(app::Tzip_dm& session, const std::string& archive, const std::vector<std::string>& paths,
               const TAddOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<std::string> lines;
  for (const auto& p : paths) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // present; any missing path stops the command before the archive is touched.
    if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec))) {
      err << "velmor-cli: " << p << ": no such file or folder\n";
      return kExitEntryFailed;
    }
    std::string trimmed = p;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const std::string full = std::filesystem::absolute(trimmed, ec).lexically_normal().string();
    // "|" separates the fields of an add-list line; such a name would be read as another.
    if (full.find('|') != std::string::npos) {
      err << "velmor-cli: " << p << ": names containing \"|\" cannot be added\n";
      return kExitUsage;
    }
    // The same line the window makes for a dropped path, so that a .tgz or .tbz wraps its
    // inputs in a tar exactly as there.
    lines.push_back(app::PrefillLine(full));
  }
  std::error_code ec;
  if (std::filesystem::exists(archive, ec)) {
    session.OpenArchive(archive, false);
    if (!session.Archive()) {
      err << "velmor-cli: cannot open " << archive << " as an archive\n";
      return kExitCannotOpen;
    }
    if (!session.IsUpdateArchive()) {
      err << "velmor-cli: " << archive << " is of a format that cannot be written to\n";
      return kExitEntryFailed;
    }
    session.AddArchive("", lines);
  } else {
    // For a new archive the name alone chooses the format, checked before anything is created.
    if (!engine::TJclCompressionArchiveFormats::Instance().FindCompressFormat(archive)) {
      err << "velmor-cli: no archive format can be written under the name " << archive << "\n";
      return kExitUsage;
    }
    session.NewCreateArchive(archive, lines, options.level, options.password, options.volumeSize);
  }
  // A nonzero FOperationResult or a missing archive after either branch means the write failed;
  // LastError is appended when it has text.
  if (session.FOperationResult != 0 || !session.Archive()) {
    err << "velmor-cli: the archive was not written" << (session.LastError().empty() ? "" : ": " + session.LastError())
        << "\n";
    return kExitEntryFailed;
  }
  out << session.GetArchiveName() << "\n";
  return kExitOk;
}

int CommandDelete(app::Tzip_dm& session, const std::string& archive, const std::vector<std::string>& paths,
                  std::ostream& out, std::ostream& err) {
  if (!Open(session, archive, err)) return kExitCannotOpen;
  if (!session.IsUpdateArchive()) {
    err << "velmor-cli: " << archive << " is of a format that cannot be written to\n";
    return kExitEntryFailed;
  }
  session.Archive_Sel_Init();
  int marked = 0;
  for (int i = 0; i < session.ItemCount(); ++i) {
    auto* item = session.Items(i);
    // p is a per-item copy stripped of trailing slashes; "docs/" marks "docs" and "docs/a.txt" but
    // not "docs2/x".
    for (std::string p : paths) {
      while (!p.empty() && p.back() == '/') p.pop_back();
      if (item->PackedName == p || item->PackedName.rfind(p + "/", 0) == 0) {
        item->Selected = true;
        ++marked;
        // Stopping at the first matching path counts an entry matched by several paths once.
        break;
      }
    }
  }
  // Nothing is deleted unless at least one entry matched.
  if (marked == 0) {
    err << "velmor-cli: nothing in " << archive << " matches\n";
    return kExitEntryFailed;
  }
  session.DeleteSelected();
  if (session.FOperationResult != 0) {
    err << "velmor-cli: the archive was not written: " << session.LastError() << "\n";
    return kExitEntryFailed;
  }
  out << marked << " entr" << (marked == 1 ? "y" : "ies") << " deleted\n";
  return kExitOk;
}

}  // namespace velmor::cli
