#pragma once
// Where an extraction puts an entry, worked out from what never changes during it: the
// destination, whether stored folders are kept, and the entry's stored name. Extraction keeps
// no path per entry; whoever needs one later (the report, opening an extracted entry) makes it
// here, the same way the extraction chose it.
#include <filesystem>
#include <string>

namespace velmor::engine {

class TJclCompressionArchive;

// The folder an extraction into destination works in: absolute, in normal form, without a
// trailing "/" ("." when nothing is left).
std::filesystem::path ExtractionRoot(const std::string& destination);

// The path of the entry stored as `stored` (an unnamed stream: the name the archive gives it)
// in an extraction into root: root joined with the stored path, or with its last component
// alone when folders are not kept. False when extraction refuses the stored path; *path is
// then root + "/" + stored, the text that names the refused entry.
bool EntryTargetPath(const std::filesystem::path& root, bool keepPaths, std::string stored, std::string* path);

// The same for the entry at engine index `index` of archive.
bool EntryTargetPath(const TJclCompressionArchive& archive, size_t index, const std::filesystem::path& root,
                     bool keepPaths, std::string* path);

}  // namespace velmor::engine
