// velmor-cli: Velmor's archive operations from a terminal or a script.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/terminal_ui.h"
#include "app/session/zip_dm_unit.h"
#include "common/large_buffers.h"
#include "common/program_version.h"
#include "common/temp_registry.h"
#include "engine/extract_workers.h"
#include "engine/legacy_names.h"

namespace {

// Printed to standard output for --help, and to standard error, followed by the usage status, when
// the arguments are wrong.
void Usage(std::ostream& out) {
  out << "usage: velmor-cli COMMAND ARCHIVE [ARGS] [options]\n"
         "       velmor-cli --version | --help\n"
         "commands:\n"
         "  l ARCHIVE            list the entries: kind, size, packed size, CRC, encrypted, path (tab-separated)\n"
         "  x ARCHIVE DEST       extract everything into DEST; one line per file with its outcome\n"
         "  t ARCHIVE            test every entry without writing anything\n"
         "  a ARCHIVE PATH...    create ARCHIVE (format from its extension) or add to it when it exists\n"
         "  d ARCHIVE PATH...    delete entries (a folder with everything below it)\n"
         "options:\n"
         "  --ask                ask on the terminal about existing files (the default; without a\n"
         "                       terminal existing files are kept)\n"
         "  --skip | --overwrite | --rename   what to do with existing files, without asking\n"
         "  --flat               put every file directly into DEST, without the stored folders\n"
         "  --cp CODEPAGE        code page of ZIP names stored without the UTF-8 flag\n"
         "                       (auto, CP949, CP932, GBK, BIG5, CP866, CP437, UTF-8)\n"
         "  --password-stdin     read the password from standard input instead of prompting\n"
         "  --force              extract even when the destination lacks the free space the archive\n"
         "                       declares, or when it writes over 1,000 times the archive's size\n"
         "                       (beyond 1 GiB); without it such an extraction stops\n"
         "  -l LEVEL             compression level for a, 0 to 9 (default 5)\n"
         "  -v SIZE              split a new archive into volumes of SIZE (units K, M, G: 10M)\n"
         "  --names N            with l: only the paths of the first N files in archive order\n"
         "                       (folders skipped), one a line\n"
         "  --                   every later argument is a name, even one that starts with \"-\"\n"
         "names in the output are escaped: \\\\ for a backslash, \\t \\n \\r, and \\xHH for each byte of\n"
         "any other control character, so that every entry stays on one line\n"
         "exit status: 0 success, 1 an entry failed, 2 the archive cannot be opened, 64 usage\n";
}

// VELMOR_EXTRACT_READERS=N (1 to 64) sets how many readers an extraction uses where the
// archive allows several, in place of the engine's choice: for tests and measurements.
void ApplyReaderCount() {
  const char* text = std::getenv("VELMOR_EXTRACT_READERS");
  if (text == nullptr) return;
  char* end = nullptr;
  const long readers = std::strtol(text, &end, 10);
  // The whole text must be a decimal number: "8" forces eight readers, while "8x", "0", "65" or an
  // empty value are ignored and the engine keeps its own choice.
  if (end != text && *end == '\0' && readers >= 1 && readers <= 64) {
    velmor::engine::SetForcedWorkerCount(static_cast<unsigned>(readers));
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmor;
  common::ReturnLargeBuffersWhenFreed();
  // Ctrl+C, a kill or a closed terminal removes the temporary files of the write in progress.
  common::RemoveTempsOnSignals();
  // Set before the session is created, so the forced count is in place before any command runs.
  ApplyReaderCount();
  std::vector<std::string> positional;
  std::string codePage;
  bool passwordStdin = false;
  bool flat = false;
  bool force = false;
  // teqt_Req is the same as --ask; when several of the four policy options are given, the last one
  // wins.
  app::TExtract_Q_Type policy = app::teqt_Req;
  cli::TAddOptions addOptions;
  // -1 means --names was not given; only a positive count selects the names-only listing.
  int nameLimit = -1;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // After "--" every argument, even "--help", is positional.
    if (optionsEnded) {
      positional.push_back(a);
    } else if (a == "--") {
      optionsEnded = true;
    } else if (a == "--names" && i + 1 < argc) {
      // ParseNameLimit answers with a negative number for a count it refuses, which ends the run
      // with the usage status.
      nameLimit = cli::ParseNameLimit(argv[++i]);
      if (nameLimit < 0) {
        std::cerr << "velmor-cli: --names takes a count from 1 to 1000\n";
        return cli::kExitUsage;
      }
    } else if (a == "--cp" && i + 1 < argc) {
      codePage = argv[++i];
    } else if (a == "--password-stdin") {
      passwordStdin = true;
    } else if (a == "--ask") {
      policy = app::teqt_Req;
    } else if (a == "--skip") {
      policy = app::teqt_pass;
    } else if (a == "--overwrite") {
      policy = app::teqt_over;
    } else if (a == "--rename") {
      policy = app::teqt_Newname;
    } else if (a == "--flat") {
      flat = true;
    } else if (a == "--force") {
      force = true;
    } else if (a == "-l" && i + 1 < argc) {
      const std::string v = argv[++i];
      if (v.size() != 1 || v[0] < '0' || v[0] > '9') {
        std::cerr << "velmor-cli: the level is a digit from 0 to 9\n";
        return cli::kExitUsage;
      }
      // The single digit is converted directly: "7" gives level 7.
      addOptions.level = v[0] - '0';
    } else if (a == "-v" && i + 1 < argc) {
      // After ++i, argv[i] is the value itself, which the error message repeats.
      addOptions.volumeSize = cli::ParseVolumeSize(argv[++i]);
      if (addOptions.volumeSize <= 0) {
        std::cerr << "velmor-cli: unreadable volume size " << argv[i] << "\n";
        return cli::kExitUsage;
      }
    } else if (a == "-h" || a == "--help") {
      Usage(std::cout);
      return cli::kExitOk;
    } else if (a == "--version") {
      std::cout << "velmor-cli " << common::ProgramVersion() << "\n";
      return cli::kExitOk;
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "velmor-cli: unknown option " << a << "\n";
      Usage(std::cerr);
      return cli::kExitUsage;
    } else {
      positional.push_back(a);
    }
  }
  // Every command needs at least the command word and the archive.
  if (positional.size() < 2) {
    Usage(std::cerr);
    return cli::kExitUsage;
  }
  if (!codePage.empty()) {
    bool known = false;
    // The name must equal one of the engine's known code pages exactly. It is checked before the
    // session is built, so a bad value ends with the usage status and nothing is opened.
    for (const auto& cp : engine::KnownCodePages()) known = known || cp == codePage;
    if (!known) {
      std::cerr << "velmor-cli: unknown code page " << codePage << "\n";
      return cli::kExitUsage;
    }
  }

  // Report rows go to standard output. The same ui object serves the session and the extract
  // command.
  cli::TerminalUI ui(passwordStdin, std::cout, force);
  // velmor-cli (also the file manager menu's preview) reads the settings and never writes them.
  app::Tzip_dm session(ui, app::SessionOptions{.settingsAccess = settings::SettingsAccess::kReadOnly});
  // Only applied when --cp was given; otherwise the session is left as built.
  if (!codePage.empty()) session.OverrideCodePage(codePage);

  const std::string& command = positional[0];
  const std::string& archive = positional[1];
  // --names only changes the l command; with any other command it is accepted and ignored.
  if (command == "l" && nameLimit > 0) return cli::CommandListNames(session, archive, nameLimit, std::cout, std::cerr);
  if (command == "l") return cli::CommandList(session, archive, std::cout, std::cerr);
  if (command == "t") return cli::CommandTest(session, archive, std::cout, std::cerr);
  if (command == "a" || command == "d") {
    // Every positional argument after the archive is a path to add or delete.
    const std::vector<std::string> paths(positional.begin() + 2, positional.end());
    if (paths.empty()) {
      Usage(std::cerr);
      return cli::kExitUsage;
    }
    if (command == "d") return cli::CommandDelete(session, archive, paths, std::cout, std::cerr);
    std::error_code ec;
    // A password is read only when --password-stdin is given and the archive is new; a path whose
    // existence cannot be checked counts as new. Because TerminalUI marks standard input as used,
    // any later password request in the session gets nothing more from it.
    if (passwordStdin && !std::filesystem::exists(archive, ec) && !ui.AskPassword(addOptions.password)) {
      std::cerr << "velmor-cli: no password on standard input\n";
      return cli::kExitUsage;
    }
    return cli::CommandAdd(session, archive, paths, addOptions, std::cout, std::cerr);
  }
  if (command == "x") {
    if (positional.size() < 3) {
      Usage(std::cerr);
      return cli::kExitUsage;
    }
    // !flat keeps the stored folders below DEST; --flat turns that off.
    return cli::CommandExtract(session, ui, archive, positional[2], policy, !flat, std::cout, std::cerr);
  }
  std::cerr << "velmor-cli: unknown command " << command << "\n";
  Usage(std::cerr);
  return cli::kExitUsage;
}
