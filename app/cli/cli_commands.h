#pragma once
// The commands of velmor-cli. Each works through the session, exactly as the window does.
#include <ostream>
#include <string>
#include <vector>

#include "app/cli/terminal_ui.h"
#include "app/zip_dm_unit.h"

namespace velmor::cli {

// Exit statuses.
constexpr int kExitOk = 0;
constexpr int kExitEntryFailed = 1;
constexpr int kExitCannotOpen = 2;
constexpr int kExitUsage = 64;

// One line per entry in the session's sorted order, tab-separated: kind (D or F), size,
// packed size, CRC (8 upper-case hex digits, empty when the format has none), encrypted
// (1 or 0), path.
int CommandList(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err);

// One line of the listing for an entry.
std::string ListLine(const engine::TJclCompressionItem& item);

// Extracts everything into dest through the session's extraction rules; one line per file
// with its outcome. 0 when every entry succeeded (or was skipped), 1 otherwise.
int CommandExtract(app::Tzip_dm& session, TerminalUI& ui, const std::string& archive, const std::string& dest,
                   app::TExtract_Q_Type policy, bool keepPaths, std::ostream& out, std::ostream& err);

// Decodes every entry without writing; one line per entry with its outcome.
int CommandTest(app::Tzip_dm& session, const std::string& archive, std::ostream& out, std::ostream& err);

}  // namespace velmor::cli
