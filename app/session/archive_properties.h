#pragma once
// What the properties window shows, as translated label and value lines: of the open archive
// (its file, format, sizes, counts, encryption, solid, method, comment) and of one entry.
#include <cstdint>
#include <string>
#include <vector>

namespace velmor::app {

class Tzip_dm;

struct TPropertyLine {
  std::string label;  // translated
  std::string value;  // translated where it is a word; names as they are
};

// The open archive's lines; empty when none is open.
std::vector<TPropertyLine> ArchiveProperties(Tzip_dm& session);
// The lines of the entry at a position of the session's sorted list; empty when there is none.
std::vector<TPropertyLine> EntryProperties(Tzip_dm& session, int32_t entry);

// "2026-12-13 18:05:09" in local time for a Windows FILETIME; empty for 0 (no time).
std::string FileTimeText(uint64_t fileTime);

}  // namespace velmor::app
