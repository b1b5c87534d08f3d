/*
 * Assembles the ordered volumes of a split EGG archive from any one of its files. OpenEggVolumes
 * reads the given file's header, follows previousId links back to the first volume, then follows
 * nextId links forward, and returns a VolumeSource of segments: the first volume whole, each later
 * one from its dataStart on. VolumeFinder resolves each ID, first by guessing the neighbour's file
 * name from the ".volN.egg" pattern and then from a one-time scan of the folder's .egg files,
 * indexed by header ID.
 */
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "decode_error.h"
#include "egg_volume_header.h"
#include "volume_set.h"

namespace velmor::egg {

namespace {

// Caps the length of the chain and the number of folder entries looked at during the scan.
constexpr size_t kMaxVolumes = 100000;
constexpr size_t kMaxFolderScan = 10000;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "name.vol7.egg" split into "name.vol", 7 and ".egg" (any letter case).
struct VolumeName {
  std::string prefix;
  unsigned long number = 0;
  std::string suffix;
};

std::optional<VolumeName> SplitVolumeName(const std::string& file) {
  const std::string lower = Lower(file);
  // Nine characters is the least that can hold ".vol", one digit and ".egg".
  if (lower.size() < 9 || lower.compare(lower.size() - 4, 4, ".egg") != 0) return std::nullopt;
  size_t digitsStart = lower.size() - 4;
  while (digitsStart > 0 && std::isdigit(static_cast<unsigned char>(lower[digitsStart - 1]))) --digitsStart;
  const size_t digitCount = lower.size() - 4 - digitsStart;
  // Example: "Data.Vol12.egg" has its digits at 8 and 9 with ".vol" before them in the lowered
  // copy, giving prefix "Data.Vol", number 12 and suffix ".egg" in the original case; at most six
  // digits keeps stoul in range.
  if (digitCount == 0 || digitCount > 6 || digitsStart < 4 || lower.compare(digitsStart - 4, 4, ".vol") != 0) {
    return std::nullopt;
  }
  VolumeName name;
  name.prefix = file.substr(0, digitsStart);
  name.number = std::stoul(file.substr(digitsStart, digitCount));
  name.suffix = file.substr(file.size() - 4);
  return name;
}

// Looks volumes up by header ID: first by the name a neighbour would have, then among
// every .egg file of the folder (read once, on first need).
class VolumeFinder {
 public:
  explicit VolumeFinder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::optional<std::pair<std::filesystem::path, EggVolumeHeader>> Find(
      uint32_t id, const std::filesystem::path& neighbour, int step) {
    if (const auto name = SplitVolumeName(neighbour.filename().string())) {
      // Stepping back from volume 1 would give 0, so no guess is made; a guess counts only if its
      // header carries the wanted ID, otherwise the folder scan decides.
      if (step > 0 || name->number > 1) {
        const std::filesystem::path guess =
            folder_ / (name->prefix + std::to_string(name->number + step) + name->suffix);
        if (const auto header = ReadEggVolumeHeaderOf(guess); header && header->headerId == id) {
          return std::make_pair(guess, *header);
        }
      }
    }
    // The scan runs at most once per finder, and later lookups reuse its index.
    ScanFolder();
    const auto it = byId_.find(id);
    if (it == byId_.end()) return std::nullopt;
    return it->second;
  }

 private:
  void ScanFolder() {
    if (scanned_) return;
    scanned_ = true;
    std::error_code ec;
    // An empty folder comes from a bare file name and means the current directory.
    std::filesystem::directory_iterator it(folder_.empty() ? "." : folder_, ec), end;
    size_t seen = 0;
    // An iteration error ends the scan quietly, and every entry, .egg or not, counts toward the
    // cap.
    for (; !ec && it != end && seen < kMaxFolderScan; it.increment(ec), ++seen) {
      const std::filesystem::path p = it->path();
      if (Lower(p.extension().string()) != ".egg") continue;
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      // emplace keeps the first file found for a header ID; later files with the same ID are
      // ignored.
      if (const auto header = ReadEggVolumeHeaderOf(p)) byId_.emplace(header->headerId, std::make_pair(p, *header));
    }
  }

  std::filesystem::path folder_;
  bool scanned_ = false;
  std::map<uint32_t, std::pair<std::filesystem::path, EggVolumeHeader>> byId_;
};

}  // namespace

std::unique_ptr<VolumeSource> OpenEggVolumes(const std::filesystem::path& path) {
  std::optional<EggVolumeHeader> given = ReadEggVolumeHeaderOf(path);
  if (!given) throw DecodeError(Outcome::TypeMismatch, "not a readable EGG archive");
  // An unsplit file is one segment covering all of it, header included.
  if (!given->split) return std::make_unique<VolumeSource>(std::vector<VolumeSegment>{{path, 0, FileSizeOrZero(path)}});

  VolumeFinder finder(path.parent_path());
  // Walk back to the first volume.
  std::filesystem::path firstPath = path;
  EggVolumeHeader first = *given;
  // A repeated header ID on the way back means the previous links loop and never reach a first
  // volume.
  std::set<uint32_t> seen{first.headerId};
  while (first.previousId != 0) {
    const auto previous = finder.Find(first.previousId, firstPath, -1);
    if (!previous || !seen.insert(previous->second.headerId).second || seen.size() > kMaxVolumes) {
      throw DecodeError(Outcome::Io, "an earlier EGG volume is missing");
    }
    firstPath = previous->first;
    first = previous->second;
  }

  // Then forward, as far as the chain goes.
  std::vector<VolumeSegment> segments{{firstPath, 0, FileSizeOrZero(firstPath)}};
  // seen is restarted so the forward walk catches its own loops.
  seen = {first.headerId};
  std::filesystem::path currentPath = firstPath;
  EggVolumeHeader current = first;
  while (current.nextId != 0 && segments.size() < kMaxVolumes) {
    const auto next = finder.Find(current.nextId, currentPath, +1);
    // A missing or repeated next volume ends the set with the volumes found so far, whereas a
    // missing earlier volume throws.
    if (!next || !seen.insert(next->second.headerId).second) break;
    currentPath = next->first;
    current = next->second;
    const uint64_t size = FileSizeOrZero(currentPath);
    // A file smaller than its own header has no data to add, and the chain stops before it.
    if (size < current.dataStart) break;
    // Each later segment starts at dataStart, so its volume header is left out of the joined
    // segments.
    segments.push_back({currentPath, current.dataStart, size - current.dataStart});
  }
  return std::make_unique<VolumeSource>(std::move(segments));
}

}  // namespace velmor::egg
