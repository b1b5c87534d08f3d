// velmor-cli: Velmor's archive operations from a terminal or a script.
//   velmor-cli l ARCHIVE [--cp CODEPAGE] [--password-stdin]
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/terminal_ui.h"
#include "app/zip_dm_unit.h"
#include "engine/legacy_names.h"

namespace {

void Usage(std::ostream& out) {
  out << "usage: velmor-cli COMMAND ARCHIVE [options]\n"
         "commands:\n"
         "  l ARCHIVE            list the entries: kind, size, packed size, CRC, encrypted, path (tab-separated)\n"
         "options:\n"
         "  --cp CODEPAGE        code page of ZIP names stored without the UTF-8 flag\n"
         "                       (auto, CP949, CP932, GBK, BIG5, CP866, CP437, UTF-8)\n"
         "  --password-stdin     read the password from standard input instead of prompting\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmor;
  std::vector<std::string> positional;
  std::string codePage;
  bool passwordStdin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--cp" && i + 1 < argc) {
      codePage = argv[++i];
    } else if (a == "--password-stdin") {
      passwordStdin = true;
    } else if (a == "-h" || a == "--help") {
      Usage(std::cout);
      return cli::kExitOk;
    } else if (a.rfind("--", 0) == 0) {
      std::cerr << "velmor-cli: unknown option " << a << "\n";
      Usage(std::cerr);
      return cli::kExitUsage;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() < 2) {
    Usage(std::cerr);
    return cli::kExitUsage;
  }
  if (!codePage.empty()) {
    bool known = false;
    for (const auto& cp : engine::KnownCodePages()) known = known || cp == codePage;
    if (!known) {
      std::cerr << "velmor-cli: unknown code page " << codePage << "\n";
      return cli::kExitUsage;
    }
  }

  cli::TerminalUI ui(passwordStdin);
  app::Tzip_dm session(ui);
  if (!codePage.empty()) session.OverrideCodePage(codePage);

  const std::string& command = positional[0];
  if (command == "l") return cli::CommandList(session, positional[1], std::cout, std::cerr);
  std::cerr << "velmor-cli: unknown command " << command << "\n";
  Usage(std::cerr);
  return cli::kExitUsage;
}
