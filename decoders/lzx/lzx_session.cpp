#include "lzx_session.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/extraction_root.h"
#include "common/safe_path.h"
#include "lzx_failure.h"
#include "pending_file.h"

namespace velmor::lzx {
namespace {

constexpr size_t kChunk = 65536;

// Copies text into a fixed zero-terminated field, cut on a character boundary.
template <size_t N>
void CopyText(std::string_view text, char (&field)[N]) {
  const std::string_view cut = CutUtf8(text, N - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = '\0';
}

void FillNode(const CatalogEntry& entry, LzxEntryNode* node) {
  CopyText(entry.path, node->Path);
  node->Comment = entry.comment.c_str();
  node->PackedSize = entry.header.packedSize;
  node->UnpackedSize = entry.header.unpackedSize;
  node->Year = entry.time.year;
  node->Month = entry.time.month;
  node->Day = entry.time.day;
  node->Hour = entry.time.hour;
  node->Minute = entry.time.minute;
  node->Second = entry.time.second;
  node->Attributes = WindowsAttributes(entry.header.protection, entry.isDirectory);
  node->AmigaProtection = entry.header.protection;
  node->PackMode = entry.header.packMode;
  node->Machine = entry.header.machine;
  node->Merged = entry.header.flags & 1u;
  node->Crc = entry.header.dataCrc;
  node->FullPath = entry.path.c_str();
}

}  // namespace

std::unique_ptr<LzxSession> LzxSession::Open(std::unique_ptr<ByteSource> source, const std::string& archiveName,
                                             int* error) {
  Catalog catalog;
  *error = ReadCatalog(*source, &catalog);
  if (*error != E_SUCCESS) return nullptr;
  return std::unique_ptr<LzxSession>(new LzxSession(std::move(source), archiveName, std::move(catalog)));
}

LzxSession::LzxSession(std::unique_ptr<ByteSource> source, const std::string& archiveName, Catalog catalog)
    : source_(std::move(source)), catalog_(std::move(catalog)), archiveName_(archiveName) {
  // The nodes point into catalog_, which no longer changes.
  nodes_.resize(catalog_.entries.size());
  for (size_t i = 0; i < nodes_.size(); ++i) {
    FillNode(catalog_.entries[i], &nodes_[i]);
    nodes_[i].Next = i + 1 < nodes_.size() ? &nodes_[i + 1] : nullptr;
  }
  CopyText(archiveName_, handle_.ArchiveName);
  handle_.FirstEntry = nodes_.empty() ? nullptr : &nodes_[0];
  handle_.Owner = this;
}

LzxSession* LzxSession::FromHandle(void* handle) {
  if (handle == nullptr || handle == reinterpret_cast<void*>(-1)) return nullptr;
  return static_cast<LzxSession*>(static_cast<LzxArchiveHandle*>(handle)->Owner);
}

int LzxSession::ReadHeader(tHeaderData* header) {
  hasCurrent_ = false;
  if (nextEntry_ >= catalog_.entries.size()) return E_END_ARCHIVE;
  const CatalogEntry& entry = catalog_.entries[nextEntry_];
  const LzxEntryNode& node = nodes_[nextEntry_];
  currentEntry_ = nextEntry_++;
  hasCurrent_ = true;
  if (header == nullptr) return E_SUCCESS;

  char* const commentBuffer = header->CmtBuf;
  const int commentBufferSize = header->CmtBufSize;
  std::memset(header, 0, sizeof *header);
  CopyText(archiveName_, header->ArcName);
  CopyText(entry.path, header->FileName);
  header->PackSize = static_cast<int>(entry.header.packedSize);
  header->UnpSize = static_cast<int>(entry.header.unpackedSize);
  header->HostOS = entry.header.machine;
  header->FileCRC = static_cast<int>(entry.header.dataCrc);
  header->FileTime = static_cast<int>(LocalUnixTime(entry.time));
  header->UnpVer = entry.header.extractVersion;
  header->Method = entry.header.packMode;
  header->FileAttr = node.Attributes;
  header->CmtBuf = commentBuffer;
  header->CmtBufSize = commentBufferSize;
  header->CmtSize = static_cast<int>(entry.comment.size());
  if (commentBuffer != nullptr && commentBufferSize > 0) {
    const std::string_view cut = CutUtf8(entry.comment, static_cast<size_t>(commentBufferSize) - 1);
    std::memcpy(commentBuffer, cut.data(), cut.size());
    commentBuffer[cut.size()] = '\0';
    if (cut.size() < entry.comment.size()) header->CmtState = E_SMALL_BUF;
  }
  return E_SUCCESS;
}

int LzxSession::ResolveTarget(const CatalogEntry& entry, const char* destPath, const char* destName,
                              std::string* target) const {
  if (destPath == nullptr) {
    // The caller built the full path itself, as the WCX interface allows.
    if (destName == nullptr || *destName == '\0') return E_ECREATE;
    *target = destName;
    return E_SUCCESS;
  }
  // The entry's own name is judged as in every format (absolute, "..", control characters
  // and names with nothing left are refused), even when the caller gives the name to
  // write; and the joined path must stay inside the destination folder.
  std::string ownRelative;
  if (common::SplitEntryPath(entry.path, &ownRelative) != common::PathVerdict::Ok) return E_ECREATE;
  const common::ExtractionRoot root(destPath);
  std::filesystem::path joined;
  const std::string_view stored = destName != nullptr ? std::string_view(destName) : std::string_view(entry.path);
  if (root.Resolve(stored, /*flatten=*/false, &joined) != common::PathVerdict::Ok) return E_ECREATE;
  *target = joined.string();
  return E_SUCCESS;
}

int LzxSession::SeekGroup(const CatalogEntry& entry) {
  if (stream_ == nullptr || streamGroup_ != entry.group || streamPosition_ > entry.offsetInGroup) {
    stream_ = OpenGroupStream(*source_, catalog_.groups[entry.group]);
    streamGroup_ = entry.group;
    streamPosition_ = 0;
    streamBroken_ = false;
    if (stream_ == nullptr) return E_UNKNOWN_FORMAT;
  }
  if (streamBroken_) return E_BAD_DATA;  // the group's data failed before this member
  std::array<uint8_t, kChunk> discard{};
  try {
    // Skipped members before this one are decoded and dropped: the state runs through.
    while (streamPosition_ < entry.offsetInGroup) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, entry.offsetInGroup - streamPosition_));
      stream_->Read(std::span<uint8_t>(discard.data(), n));
      streamPosition_ += n;
    }
  } catch (const LzxFailure& failure) {
    streamBroken_ = true;
    return failure.code();
  }
  return E_SUCCESS;
}

int LzxSession::Unpack(const CatalogEntry& entry, PendingFile* file) {
  uint32_t crc = 0;
  uint64_t remaining = entry.header.unpackedSize;
  if (remaining > 0) {
    if (entry.group == kNoGroup) return E_BAD_DATA;  // the data never came: truncated group
    const int seek = SeekGroup(entry);
    if (seek != E_SUCCESS) return seek;
    std::string name = entry.path;  // the callback takes a writable text
    auto buffer = std::make_unique<std::array<uint8_t, kChunk>>();
    while (remaining > 0) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, remaining));
      const std::span<uint8_t> chunk(buffer->data(), n);
      try {
        stream_->Read(chunk);
      } catch (const LzxFailure& failure) {
        streamBroken_ = true;
        return failure.code();
      }
      streamPosition_ += n;
      remaining -= n;
      crc = Crc32(crc, chunk);
      if (file != nullptr && !file->Write(chunk)) return E_EWRITE;
      if (processData_ != nullptr && processData_(name.data(), static_cast<int>(n)) == 0) return E_EABORTED;
    }
  }
  return crc == entry.header.dataCrc ? E_SUCCESS : E_BAD_DATA;
}

int LzxSession::ProcessFile(int operation, const char* destPath, const char* destName) {
  if (!hasCurrent_) return E_NOT_SUPPORTED;
  hasCurrent_ = false;
  const CatalogEntry& entry = catalog_.entries[currentEntry_];
  switch (operation) {
    case PK_SKIP:
      return E_SUCCESS;
    case PK_TEST:
      return entry.isDirectory ? E_SUCCESS : Unpack(entry, nullptr);
    case PK_EXTRACT:
      break;
    default:
      return E_NOT_SUPPORTED;
  }

  std::string target;
  const int resolved = ResolveTarget(entry, destPath, destName, &target);
  if (resolved != E_SUCCESS) return resolved;
  // Below a given destination the folders are made one by one and remembered, so that an
  // entry that fails takes away what was made for it; none on the way may be a link.
  common::ExtractionRoot root(destPath != nullptr ? destPath : "");
  if (destPath != nullptr && root.PrepareFolders(target, entry.isDirectory) != common::FolderOutcome::Ok) {
    root.RemoveFolders();
    return E_ECREATE;
  }
  if (entry.isDirectory) {
    std::error_code ec;
    std::filesystem::create_directories(target, ec);
    return ec || !std::filesystem::is_directory(target, ec) ? E_ECREATE : E_SUCCESS;
  }
  const int result = WriteFile(entry, target);
  if (result != E_SUCCESS) root.RemoveFolders();
  return result;
}

int LzxSession::WriteFile(const CatalogEntry& entry, const std::string& target) {
  // LZX keeps Amiga protection bits, not Unix ones: files get the default bits less the umask.
  const std::unique_ptr<PendingFile> file = PendingFile::Create(target, common::ExtractedFileMode(std::nullopt, umask_));
  if (file == nullptr) return E_ECREATE;
  const int unpacked = Unpack(entry, file.get());
  if (unpacked != E_SUCCESS) return unpacked;  // the temporary file goes with `file`
  const bool readOnly = (WindowsAttributes(entry.header.protection, false) & UNLZX_ATTR_READONLY) != 0;
  return file->Commit(LocalUnixTime(entry.time), readOnly);
}

}  // namespace velmor::lzx
