#include "output_target.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/safe_path.h"
#include "decode_error.h"

namespace velmor::egg {

namespace {

std::vector<std::filesystem::path> Components(const std::filesystem::path& p) {
  std::vector<std::filesystem::path> parts;
  for (const auto& part : p) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// The folder the entry's own path hangs from: the output path without the entry path at
// its end; the output's parent folder when the caller chose a path of another shape.
std::filesystem::path DestinationRoot(const std::filesystem::path& output, const std::string& relative) {
  const auto outParts = Components(output);
  const auto relParts = Components(std::filesystem::path(relative));
  if (relParts.size() < outParts.size() &&
      std::equal(relParts.rbegin(), relParts.rend(), outParts.rbegin())) {
    std::filesystem::path root;
    for (size_t i = 0; i < outParts.size() - relParts.size(); ++i) root /= outParts[i];
    return root;
  }
  return output.parent_path();
}

}  // namespace

std::filesystem::path PrepareOutputPath(std::string_view storedName, std::string_view outputPath, bool isDirectory,
                                        std::optional<common::ExtractionRoot>& extraction) {
  std::string relative;
  const common::PathVerdict verdict = common::SplitEntryPath(storedName, &relative);
  if (verdict != common::PathVerdict::Ok) {
    throw DecodeError(Outcome::UnsafeName, std::string("entry name refused: ") + common::PathVerdictText(verdict));
  }
  if (outputPath.empty()) throw DecodeError(Outcome::UnsafeName, "no output path");
  for (const char c : outputPath) {
    if (static_cast<unsigned char>(c) < 0x20) throw DecodeError(Outcome::UnsafeName, "control character in output path");
  }
  std::filesystem::path output(outputPath);
  while (!output.has_filename() && output.has_parent_path() && output != output.root_path()) {
    output = output.parent_path();  // "dir/" names the folder "dir"
  }
  for (const auto& part : output) {
    if (part == "..") throw DecodeError(Outcome::UnsafeName, "output path climbs with ..");
  }
  const std::filesystem::path root = DestinationRoot(output, relative);
  const std::filesystem::path folder = isDirectory ? output : output.parent_path();
  // With no destination to be found above the output path, its own folder stands for it.
  extraction.emplace(root.empty() ? folder : root);
  errno = 0;
  const common::FolderOutcome outcome = extraction->PrepareFolders(output, isDirectory);
  if (outcome == common::FolderOutcome::Unsafe) {
    extraction->RemoveFolders();
    throw DecodeError(Outcome::UnsafeName, "output path passes through a symbolic link");
  }
  if (outcome == common::FolderOutcome::Failed) {
    const int error = errno != 0 ? errno : EIO;
    extraction->RemoveFolders();
    throw DecodeError(Outcome::Io, "cannot create folder " + folder.string() + ": " + std::strerror(error));
  }
  return output;
}

}  // namespace velmor::egg
