/*
 * Loads the simple suffix globs of the globs2 lists into one vector, the user's file first, then
 * the system folders in their given order; TypesOf scans all of them. A file that cannot be opened
 * adds nothing.
 */
#include "integration/mime_globs.h"

#include <fstream>

#include "common/platform_folders.h"
#include "common/text_utf.h"

namespace velmor::integration {

MimeGlobs::MimeGlobs() {
  Read(common::DataHomeDir() / "mime" / "globs2");
  for (const auto& dir : common::SystemDataDirs()) Read(dir / "mime" / "globs2");
}

MimeGlobs::MimeGlobs(const std::vector<std::filesystem::path>& files) {
  for (const auto& file : files) Read(file);
}

void MimeGlobs::Read(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // weight:type:glob[:flags[:...]]
    const size_t a = line.find(':');
    const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const size_t c = line.find(':', b + 1);
    // For "50:application/zip:*.zip" the glob is "*.zip", the suffix "zip" and the weight 50; text
    // after a third colon is flags.
    const std::string glob = line.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
    if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0) continue;
    const std::string suffix = glob.substr(2);
    if (suffix.find_first_of("*?[") != std::string::npos) continue;
    const std::string flags = c == std::string::npos ? std::string() : line.substr(c + 1);
    const bool cs = flags.find("cs") != std::string::npos;
    int weight = 0;
    try {
      weight = std::stoi(line.substr(0, a));
    } catch (...) {
      // A line whose weight is not a number is skipped whole.
      continue;
    }
    globs_.push_back({weight, line.substr(a + 1, b - a - 1), cs ? suffix : common::AsciiLower(suffix), cs});
  }
}

std::vector<std::string> MimeGlobs::TypesOf(std::string_view extension) const {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  if (extension.empty()) return {};
  const std::string lower = common::AsciiLower(extension);
  int best = -1;
  std::vector<std::string> types;
  for (const Glob& g : globs_) {
    const bool match = g.caseSensitive ? g.suffix == extension : g.suffix == lower;
    // Text types are dropped before weighing, so a heavier text glob cannot hide an archive type.
    if (!match || g.type.rfind("text/", 0) == 0) continue;
    // A heavier match discards the types gathered so far; equal weights accumulate, and a type
    // listed in several files appears once.
    if (g.weight > best) {
      best = g.weight;
      types.clear();
    }
    if (g.weight == best) {
      bool seen = false;
      for (const auto& t : types) seen = seen || t == g.type;
      if (!seen) types.push_back(g.type);
    }
  }
  return types;
}

}  // namespace velmor::integration
