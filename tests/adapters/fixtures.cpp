#include "fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "support/test_support.h"

namespace velmor::test {
namespace {

void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t StandardCrc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// An ACE block: the low half of the ACE CRC-32 (the complement of the standard one) of the
// body, the body's size, the body.
std::string AceBlock(const std::string& body) {
  std::string out;
  PutLe(out, ~StandardCrc(body) & 0xFFFF, 2);
  PutLe(out, body.size(), 2);
  return out + body;
}

constexpr uint32_t kDosTime = 0x52A64C21;  // 2021-05-06 09:33:02

}  // namespace

std::string BuildStoredAce(const std::vector<StoredAceMember>& members) {
  std::string main;
  PutLe(main, 0, 1);  // main header
  PutLe(main, 0, 2);  // no flags
  main += "**ACE**";
  PutLe(main, 10, 1);  // version to extract
  PutLe(main, 10, 1);  // version that made it
  PutLe(main, 2, 1);   // host: Win32
  PutLe(main, 0, 1);   // volume 0
  PutLe(main, kDosTime, 4);
  main += std::string(8, '\0');
  PutLe(main, 0, 1);  // no advertisement
  std::string archive = AceBlock(main);
  for (const StoredAceMember& m : members) {
    std::string file;
    PutLe(file, 1, 1);       // file header
    PutLe(file, 0x0001, 2);  // the packed size follows
    PutLe(file, m.data.size(), 4);
    PutLe(file, m.data.size(), 4);
    PutLe(file, kDosTime, 4);
    PutLe(file, 0x20, 4);  // archive attribute
    PutLe(file, ~StandardCrc(m.data), 4);
    PutLe(file, 0, 1);  // stored
    PutLe(file, 0, 1);
    PutLe(file, 0x000A, 2);
    PutLe(file, 0, 2);
    PutLe(file, m.name.size(), 2);
    file += m.name;
    archive += AceBlock(file) + m.data;
  }
  return archive;
}

std::string BuildEmptyEgg() {
  std::string egg;
  PutLe(egg, 0x41474745, 4);  // "EGGA"
  PutLe(egg, 0x0100, 2);      // version
  PutLe(egg, 0x5EED1234, 4);  // header ID
  PutLe(egg, 0, 4);           // reserved
  PutLe(egg, 0x08E28222, 4);  // end of the header's fields
  PutLe(egg, 0x08E28222, 4);  // end of the archive
  return egg;
}

std::filesystem::path Sample(const std::string& relative) { return DataPath("samples/" + relative); }

std::string Cli() { return ShellQuote(BinPath("velmor-cli").string()); }

std::set<std::string> FilesBelow(const std::filesystem::path& dir) {
  std::set<std::string> files;
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec)) return files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_directory(ec)) files.insert(std::filesystem::relative(e.path(), dir).string());
  }
  return files;
}

uint32_t FileCrc32(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  uLong crc = crc32(0, nullptr, 0);
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(in.gcount()));
  }
  return static_cast<uint32_t>(crc);
}

namespace {

// The peak resident memory (VmHWM, KiB) of a running process once it runs `name`; 0 before
// its exec (the forked copy of this process would count otherwise) or after it ended.
long PeakResidentKiB(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  bool running = false;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Name:", 0) == 0) running = line.find(name.substr(0, 15)) != std::string::npos;
    if (running && line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace

MeasuredRun RunMeasured(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // In a sanitizer build freed memory is held back for checking (256 MB by default), which
  // would count as the program's own; a small hold-back keeps the figure about the program.
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0) environment.emplace_back(*e);
  }
  const char* asan = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=4");
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  MeasuredRun run;
  const pid_t child = fork();
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet >= 0) ::dup2(quiet, STDOUT_FILENO);
    ::execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (child < 0) return run;
  // The kernel's own figure for a child includes the memory of this (large) test process that
  // the child had before its exec, so the child's high-water mark is sampled while it runs.
  const std::string name = std::filesystem::path(argv.front()).filename().string();
  int status = 0;
  for (;;) {
    run.maxResidentKiB = std::max(run.maxResidentKiB, PeakResidentKiB(child, name));
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0) return run;
    ::usleep(2000);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace velmor::test
