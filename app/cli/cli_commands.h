#pragma once
// The commands of velmor-cli. Each works through the session, exactly as the window does.
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/terminal_ui.h"
#include "app/session/zip_dm_unit.h"

namespace velmor::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitEntryFailed = 1;
constexpr int kExitCannotOpen = 2;
constexpr int kExitUsage = 64;

// One line per entry in the session's sorted order, tab-separated: kind (D or F), size,
// packed size, CRC (8 upper-case hex digits, empty when the format has none), encrypted
// (1 or 0), path. The path is escaped (common::EscapeControls): a backslash, tab, line break or
// other control character in a name never breaks the line or its columns. An archive found
// damaged (entries may be missing) is said on err and answers kExitEntryFailed.
int CommandList(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err);

// The paths of the first `limit` files in the archive's own order (folders skipped), one a
// line, escaped as in the listing; the rest of the archive is not looked at. A volume set is
// named by its first volume (x.7z.001).
int CommandListNames(app::Tzip_dm& session, const std::string& archive, int limit, std::ostream& out,
                     std::ostream& err);

// "6" -> 6; -1 unless a count from 1 to 1000.
int ParseNameLimit(const std::string& text);

// One line of the listing for an entry.
std::string ListLine(const engine::TJclCompressionItem& item);

// Extracts everything into dest through the session's extraction rules; one line per file
// with its outcome. 0 when every entry succeeded (or was skipped), 1 otherwise.
int CommandExtract(app::Tzip_dm& session, TerminalUI& ui, const std::string& archive, const std::string& dest,
                   app::TExtract_Q_Type policy, bool keepPaths, std::ostream& out, std::ostream& err);

// Decodes every entry without writing; one line per entry with its outcome.
int CommandTest(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err);

// Adds paths to an archive: creates it (format from its extension) when it does not exist,
// adds to it when it exists and can be updated. Each path is stored under its own name at the
// top, folders with everything in them.
struct TAddOptions {
  int level = 5;
  int64_t volumeSize = 0;
  std::string password;
};
int CommandAdd(app::Tzip_dm& session, const std::string& archive, const std::vector<std::string>& paths,
               const TAddOptions& options, std::ostream& out, std::ostream& err);

// Deletes entries (a folder with everything below it).
int CommandDelete(app::Tzip_dm& session, const std::string& archive, const std::vector<std::string>& paths,
                  std::ostream& out, std::ostream& err);

// "10M" -> 10485760 (units K, M, G of 1024, optional "B"); -1 when unreadable.
int64_t ParseVolumeSize(const std::string& text);

}  // namespace velmor::cli
