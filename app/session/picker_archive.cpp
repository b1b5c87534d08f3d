/*
 * Opens an archive for browsing by trying, in order, each format the registry suggests for its
 * name, and keeps the first one that lists at least one named entry. It keeps a path-sorted view
 * of pointers into that archive's items, so the entries are listed without copying them. Extract
 * marks each entry by matching its path against the chosen paths and hands the marked set to the
 * engine.
 */
#include "app/session/picker_archive.h"

#include <algorithm>

#include "app/session/zip_dm_unit.h"
#include "engine/compression_error.h"
#include "engine/format_registry.h"

namespace velmor::app {

namespace {

std::string_view WithoutLeadingSlash(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

// True when path is chosen itself or lies below a chosen folder.
bool IsChosen(std::string_view path, const std::vector<std::string>& chosen) {
  // Leading and trailing slashes are dropped so "/docs/" compares as "docs"; chosen paths are
  // compared as given.
  path = WithoutLeadingSlash(path);
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  for (const std::string& c : chosen) {
    if (path == c) return true;
    // The '/' check keeps "docs" from matching "docsx/a" while "docs/a" matches.
    if (path.size() > c.size() && path.starts_with(c) && path[c.size()] == '/') return true;
  }
  return false;
}

}  // namespace

TPickerArchive::~TPickerArchive() = default;

std::unique_ptr<TPickerArchive> TPickerArchive::Open(const std::string& fileName, const engine::NameDecoding& names) {
  try {
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(fileName, ec);
    // The format constructors need the size; a file whose size cannot be read does not open.
    if (ec) return nullptr;
    const auto& registry = engine::TJclCompressionArchiveFormats::Instance();
    for (const engine::TJclCompressionArchiveFormat* format : registry.FindDecompressFormats(fileName)) {
      std::unique_ptr<engine::TJclCompressionArchive> archive;
      if (format->CreateDecompressArchive) {
        archive = format->CreateDecompressArchive(*format, fileName, size, false);
      } else {
        archive = std::make_unique<engine::TJclDecompressArchive>(*format, fileName, size, false);
      }
      archive->NameCodePage = names;
      // Declining every password request makes an archive with encrypted names fail to list, so
      // the loop moves on to the next format.
      archive->OnPassword = [](std::string&) { return false; };
      try {
        archive->ListFiles();
      } catch (const engine::EJclCompressionError&) {
        continue;
      }
      // An empty listing or an unnamed first entry is taken as the wrong format.
      if (archive->ItemCount() == 0 || archive->Items(0).PackedName.view().empty()) continue;
      std::unique_ptr<TPickerArchive> opened(new TPickerArchive);
      opened->fileName_ = fileName;
      // The pointers stay valid because the same archive object is kept in archive_ after the
      // move.
      for (size_t i = 0; i < archive->ItemCount(); ++i) opened->sorted_.push_back(&archive->Items(i));
      std::stable_sort(opened->sorted_.begin(), opened->sorted_.end(), [](const auto* a, const auto* b) {
        return Tzip_dm::CompareUtf16Order(a->PackedName.view(), b->PackedName.view()) < 0;
      });
      opened->archive_ = std::move(archive);
      return opened;
    }
  } catch (...) {
  }
  return nullptr;
}

bool TPickerArchive::Extract(const std::vector<std::string>& paths, const std::filesystem::path& folder) {
  try {
    bool any = false;
    // Every entry's Selected is set anew, so marks from an earlier call never carry over.
    for (size_t i = 0; i < archive_->ItemCount(); ++i) {
      engine::TJclCompressionItem& item = archive_->Items(i);
      item.Selected = IsChosen(item.PackedName.view(), paths);
      any = any || item.Selected;
    }
    if (!any) return false;
    archive_->ExtractSelected(folder.string(), true);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace velmor::app
