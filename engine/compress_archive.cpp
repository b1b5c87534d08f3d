// Writing archives: items added from disk, items kept from an existing archive, and the
// library's update interface writing them into a new file that replaces the target only
// after success.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <list>
#include <unordered_map>

#include <sys/stat.h>
#include <unistd.h>

#include "common/text_utf.h"
#include "engine/archive_out_stream.h"
#include "engine/compression_archive.h"
#include "engine/compression_error.h"
#include "engine/prop_variant.h"
#include "engine/update_callback.h"

namespace velmor::engine {
namespace {

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

FileTime ToFileTime(const timespec& ts) {
  if (ts.tv_sec < 0) return 0;
  return kFileTimeUnixEpoch + static_cast<uint64_t>(ts.tv_sec) * 10000000ULL + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

// Windows attributes for a file on disk, with its Unix mode in the high 16 bits so that
// permissions survive in formats that keep them.
uint32_t AttributesFor(const struct stat& st) {
  uint32_t a = FILE_ATTRIBUTE_UNIX_EXTENSION | (static_cast<uint32_t>(st.st_mode & 0xFFFF) << 16);
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a;
}

std::string FoldCase(std::string_view name) { return common::AsciiLower(name); }

std::string TrimSlashes(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  while (!s.empty() && s.front() == '/') s.erase(0, 1);
  return s;
}

TJclCompressionItem ItemFromDisk(const std::string& packedName, const std::string& fileName, const struct stat& st) {
  TJclCompressionItem item;
  item.PackedName = TrimSlashes(packedName);
  item.FileName = fileName;
  item.Index = kNewItemIndex;
  item.Kind = S_ISDIR(st.st_mode) ? TJclCompressionItemKind::ikDirectory : TJclCompressionItemKind::ikFile;
  item.FileSize = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  item.LastWriteTime = ToFileTime(st.st_mtim);
  item.SetLastAccessTime(ToFileTime(st.st_atim));
  item.Attributes = AttributesFor(st);
  item.PosixAttributes = static_cast<uint16_t>(st.st_mode);
  if (S_ISLNK(st.st_mode)) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(fileName.c_str(), target.data(), target.size());
    if (n >= 0) {
      target.resize(static_cast<size_t>(n));
      item.SetSymLink(target);
      item.IsSymLink = true;
      item.FileSize = target.size();
    }
  }
  return item;
}

std::string Errno(int e) { return std::strerror(e); }

// The duplicate check's key: the name without regard to ASCII case, and the kind.
std::string DuplicateKey(const TJclCompressionItem& item) {
  return FoldCase(item.PackedName) + (item.Directory() ? '/' : '|');
}

}  // namespace

std::optional<size_t> TJclCompressArchive::FindDuplicate(const std::string& key) {
  if (indexedGeneration_ != itemsGeneration_ || indexedItems_ != items_.size()) {
    duplicateIndex_.clear();
    for (size_t i = 0; i < items_.size(); ++i) duplicateIndex_.try_emplace(DuplicateKey(items_[i]), i);
    indexedGeneration_ = itemsGeneration_;
    indexedItems_ = items_.size();
  }
  const auto found = duplicateIndex_.find(key);
  if (found == duplicateIndex_.end()) return std::nullopt;
  return found->second;
}

void TJclCompressArchive::AppendItem(TJclCompressionItem item) {
  if (DuplicateCheck != TJclDuplicateCheck::dcNone) {
    const std::string key = DuplicateKey(item);
    if (const auto existing = FindDuplicate(key)) {
      items_[*existing] = std::move(item);  // the added item replaces the one of the same name
      return;
    }
    items_.push_back(std::move(item));
    duplicateIndex_.emplace(key, items_.size() - 1);
    indexedItems_ = items_.size();
    return;
  }
  items_.push_back(std::move(item));
}

void TJclCompressArchive::AddFile(const std::string& packedName, const std::string& fileName) {
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) throw EJclCompressionError("Cannot read " + fileName + ": " + Errno(errno));
  // Pipes, sockets and devices have no content to store (reading a pipe could wait forever).
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    throw EJclCompressionError("Cannot read " + fileName + ": not a regular file");
  }
  AppendItem(ItemFromDisk(packedName, fileName, st));
}

void TJclCompressArchive::AddDirectory(const std::string& packedName, const std::string& dirName, bool recurseIntoDir,
                                       bool addFilesInDir) {
  struct stat st {};
  if (::lstat(dirName.c_str(), &st) != 0) throw EJclCompressionError("Cannot read " + dirName + ": " + Errno(errno));
  if (!TrimSlashes(packedName).empty()) AppendItem(ItemFromDisk(packedName, dirName, st));
  std::error_code ec;
  std::vector<std::filesystem::path> children;
  for (const auto& e : std::filesystem::directory_iterator(dirName, ec)) children.push_back(e.path());
  if (ec) throw EJclCompressionError("Cannot read " + dirName + ": " + ec.message());
  std::sort(children.begin(), children.end());
  const std::string prefix = TrimSlashes(packedName).empty() ? std::string() : TrimSlashes(packedName) + "/";
  for (const auto& child : children) {
    struct stat cst {};
    if (::lstat(child.c_str(), &cst) != 0) continue;  // vanished meanwhile
    const std::string name = prefix + child.filename().string();
    if (S_ISDIR(cst.st_mode)) {
      if (recurseIntoDir) AddDirectory(name, child.string(), recurseIntoDir, addFilesInDir);
    } else if (addFilesInDir && (S_ISREG(cst.st_mode) || S_ISLNK(cst.st_mode))) {
      AppendItem(ItemFromDisk(name, child.string(), cst));
    }
  }
}

void TJclCompressArchive::WriteItems(IOutArchive& writer, ArchiveOutStream& out) {
  // The library would drop the password without a word and write everything in the clear.
  if (!Password.empty() && !format_.CanEncrypt()) {
    throw EJclCompressionError(format_.Name + " archives cannot be encrypted; nothing was written");
  }
  ComPtr<IOutArchive> w(&writer);
  if (auto props = w.Query<ISetProperties>(IID_ISetProperties)) {
    std::vector<std::wstring> names;
    std::list<PropVariant> values;  // PropVariant does not move; a list keeps each in place
    auto add = [&](const wchar_t* name) -> PROPVARIANT* {
      names.emplace_back(name);
      values.emplace_back();
      return values.back().Receive();
    };
    if (Settings.level) SetPropUInt32(add(L"x"), *Settings.level);
    if (!Settings.method.empty()) SetPropString(add(L"m"), common::Utf8ToWide(Settings.method));
    if (Settings.threads) SetPropUInt32(add(L"mt"), *Settings.threads);
    if (format_.IsZip && !Password.empty() && !Settings.zipEncryption.empty()) {
      SetPropString(add(L"em"), common::Utf8ToWide(Settings.zipEncryption));
    }
    if (!names.empty()) {
      std::vector<const wchar_t*> namePtrs;
      std::vector<PROPVARIANT> raw;
      for (const auto& n : names) namePtrs.push_back(n.c_str());
      for (const auto& v : values) raw.push_back(v.Raw());
      if (props->SetProperties(namePtrs.data(), raw.data(), static_cast<uint32_t>(raw.size())) != S_OK) {
        throw EJclCompressionError("The archive format refused the compression settings");
      }
    }
  }
  if (format_.IsZip) {
    // The library refuses ZIP passwords beyond ASCII (other tools could not type them either).
    for (unsigned char c : Password) {
      if (c < 0x20 || c > 0x7E) throw EJclCompressionError("A ZIP password may use only ASCII letters, digits and signs");
    }
  }
  auto callback = MakeCom<UpdateCallback>(*this);
  LibraryCallFailure.Clear();
  const HRESULT hr = writer.UpdateItems(&out, static_cast<uint32_t>(items_.size()), callback.Get());
  CurrentItemIndex = -1;
  std::string error;
  // The library may skip a source it could not open and still report success: an archive
  // missing a file the person asked for is a failure all the same.
  if (hr != S_OK || CancelCurrentOperation || !callback->SourceError().empty() || LibraryCallFailure.Failed() ||
      out.Failure().Failed()) {
    out.Discard();
    RaiseLibraryCallFailure("Writing the archive");
    if (out.Failure().Failed()) {
      throw EJclCompressionError("Cannot write the archive: " + out.Failure().Message(), out.Failure().Code());
    }
    if (hr == E_ABORT || CancelCurrentOperation) throw EJclCompressionAbort("Operation cancelled", E_ABORT);
    if (!callback->SourceError().empty()) throw EJclCompressionError("Cannot read " + callback->SourceError(), hr);
    if (out.WriteError()) throw EJclCompressionError("Cannot write the archive: " + Errno(out.WriteError()), hr);
    char code[16];
    std::snprintf(code, sizeof code, "%08x", static_cast<uint32_t>(hr));
    throw EJclCompressionError(std::string("Sevenzip: Error result (") + code + ") while writing", hr);
  }
  if (!out.Finish(&error)) {
    out.Discard();
    throw EJclCompressionError("Cannot write the archive: " + error);
  }
}

void TJclCompressArchive::Compress() {
  if (!format_.CreateOutArchive) throw EJclCompressionError(format_.Name + " archives cannot be written");
  ComPtr<IOutArchive> writer = format_.CreateOutArchive();
  if (!writer) throw EJclCompressionError("Sevenzip: Failed to get out archive interface for " + format_.Name);
  auto out = MakeCom<ArchiveOutStream>(volumeName_, volumeMask_ ? volumeMaxSize_ : 0, NewFileMode);
  // A new volume set takes only free names (a single new archive replaces the empty file the
  // session put there to claim the name).
  if (volumeMask_) out->NeverReplace();
  WriteItems(*writer, *out);
  std::string error;
  if (!out->Install(&error)) {
    out->Discard();
    throw EJclCompressionError("Cannot write the archive: " + error);
  }
  volumes_.clear();
  for (const auto& f : out->FinalNames()) {
    std::error_code ec;
    volumes_.push_back({f, {}, std::filesystem::file_size(f, ec)});
  }
}

void TJclUpdateArchive::DeleteItem(size_t index) {
  if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  ++itemsGeneration_;
}

void TJclUpdateArchive::Compress() {
  if (!opened_) OpenAndList();
  if (volumeMask_) throw EJclCompressionError("A split archive cannot be updated in place");
  if (!format_.CreateOutArchive) throw EJclCompressionError(format_.Name + " archives cannot be written");
  ComPtr<IOutArchive> writer = reader_.Query<IOutArchive>(IID_IOutArchive);
  if (!writer) throw EJclCompressionError("Sevenzip: Failed to get out archive interface for " + format_.Name);

  // An archive reached through a symbolic link is updated where the link points.
  std::error_code ec;
  const std::string target = std::filesystem::canonical(volumes_[0].FileName, ec).string();
  if (ec) throw EJclCompressionError("Cannot find " + volumes_[0].FileName + ": " + ec.message());
  struct stat st {};
  const unsigned mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;

  auto out = MakeCom<ArchiveOutStream>(target, 0, mode);
  WriteItems(*writer, *out);
  std::string error;
  volumes_[0].TmpFileName = out->TempNames().front();
  if (!ReplaceVolumes) {
    out->KeepTemporary();
    return;
  }
  ReleaseReader();
  if (!out->Install(&error)) {
    out->Discard();
    throw EJclCompressionError("Cannot replace the archive: " + error);
  }
  volumes_[0].TmpFileName.clear();
}

}  // namespace velmor::engine
