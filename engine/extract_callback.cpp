#include "engine/extract_callback.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/safe_path.h"
#include "common/text_utf.h"
#include "engine/compression_archive.h"
#include "engine/file_streams.h"
#include "engine/prop_variant.h"

namespace velmor::engine {
namespace {

using OS = TJclCompressionOperationSuccess;

constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;  // 1970-01-01 in FILETIME units
constexpr size_t kMaxLinkTarget = 4096;

timespec FileTimeToTimespec(uint64_t ft) {
  timespec ts{};
  if (ft < kFileTimeUnixEpoch) return ts;
  const uint64_t since = ft - kFileTimeUnixEpoch;
  ts.tv_sec = static_cast<time_t>(since / 10000000ULL);
  ts.tv_nsec = static_cast<long>((since % 10000000ULL) * 100);
  return ts;
}

// The permission bits to give an extracted file: from the stored Unix mode when there is one,
// never set-user-id, set-group-id or sticky.
unsigned PermissionsFor(const TJclCompressionItem& item, bool* known) {
  uint32_t mode = item.PosixAttributes;
  if (mode == 0 && (item.Attributes & FILE_ATTRIBUTE_UNIX_EXTENSION)) mode = item.Attributes >> 16;
  *known = mode != 0;
  return mode & 0777;
}

uint32_t FileTypeOf(const TJclCompressionItem& item) {
  uint32_t mode = item.PosixAttributes;
  if (mode == 0 && (item.Attributes & FILE_ATTRIBUTE_UNIX_EXTENSION)) mode = item.Attributes >> 16;
  return mode & S_IFMT;
}

// A unique temporary name in the target's folder.
std::filesystem::path TempNameBeside(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".velmor-%012llx.part", static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFULL));
  return target.parent_path() / ("." + target.filename().string().substr(0, 64) + suffix);
}

// Collects a symbolic link's target text (bounded).
class LinkBodyStream final : public ComObject<LinkBodyStream, ISequentialOutStream> {
 public:
  explicit LinkBodyStream(std::string& out) : out_(out) {}
  HRESULT Write(const void* data, uint32_t size, uint32_t* processed) override {
    const size_t room = kMaxLinkTarget - std::min(out_.size(), kMaxLinkTarget);
    out_.append(static_cast<const char*>(data), std::min<size_t>(size, room));
    if (processed) *processed = size;
    return S_OK;
  }

 private:
  friend class ComObject<LinkBodyStream, ISequentialOutStream>;
  ~LinkBodyStream() override = default;
  std::string& out_;
};

}  // namespace

TJclCompressionOperationSuccess OutcomeFromResult(int32_t opRes) {
  switch (opRes) {
    case kOK: return OS::osOK;
    case kUnsupportedMethod: return OS::osUnsupportedMethod;
    case kCRCError: return OS::osCRCError;
    case kWrongPassword: return OS::osWrongPassword;
    default: return OS::osDataError;
  }
}

ExtractCallback::ExtractCallback(TJclCompressionArchive& archive, std::filesystem::path destDir, bool keepPaths,
                                 bool testOnly)
    : archive_(archive), destDir_(std::move(destDir)), keepPaths_(keepPaths), testOnly_(testOnly) {
  if (destDir_.has_parent_path() && destDir_.filename().empty()) destDir_ = destDir_.parent_path();
}

ExtractCallback::FolderState ExtractCallback::EnsureSafeFolder(const std::filesystem::path& folder) {
  if (folder == destDir_ || safeFolders_.count(folder.native())) return FolderState::Ok;
  const std::filesystem::path parent = folder.parent_path();
  if (parent == folder || parent.native().size() < destDir_.native().size()) return FolderState::Unsafe;
  if (const FolderState up = EnsureSafeFolder(parent); up != FolderState::Ok) return up;
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return FolderState::Failed;
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return FolderState::Failed;
    if (::lstat(folder.c_str(), &st) != 0) return FolderState::Failed;
  }
  // A link (or anything but a real folder) on the way could lead outside the destination.
  if (!S_ISDIR(st.st_mode)) return FolderState::Unsafe;
  safeFolders_.insert(folder.native());
  return FolderState::Ok;
}

void ExtractCallback::NoteMissingFolders(const std::filesystem::path& folder) {
  entryFolders_.clear();
  const std::size_t rootLength = destDir_.native().size();
  for (std::filesystem::path f = folder; f.native().size() > rootLength && f != f.parent_path(); f = f.parent_path()) {
    struct stat st {};
    if (::lstat(f.c_str(), &st) == 0 || (errno != ENOENT && errno != ENAMETOOLONG)) break;
    entryFolders_.push_back(f);
  }
}

void ExtractCallback::RemoveEntryFolders() {
  for (const auto& folder : entryFolders_) {
    if (::rmdir(folder.c_str()) == 0) safeFolders_.erase(folder.native());
  }
  entryFolders_.clear();
}

ExtractCallback::~ExtractCallback() { DiscardTemp(); }

HRESULT ExtractCallback::SetTotal(uint64_t total) {
  total_ = total;
  if (archive_.OnProgress) archive_.OnProgress(0, static_cast<int64_t>(total));
  return archive_.CancelCurrentOperation ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::SetCompleted(const uint64_t* completeValue) {
  try {
    if (completeValue && archive_.OnProgress) {
      archive_.OnProgress(static_cast<int64_t>(*completeValue), static_cast<int64_t>(total_));
    }
  } catch (...) {
    return E_FAIL;
  }
  return archive_.CancelCurrentOperation ? E_ABORT : S_OK;
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
  try {
    if (!password) return E_INVALIDARG;
    *password = nullptr;
    if (archive_.Password.empty()) {
      std::string pw;
      if (!archive_.OnPassword || !archive_.OnPassword(pw) || pw.empty()) return E_ABORT;
      archive_.Password = pw;
    }
    *password = AllocBstr(common::Utf8ToWide(archive_.Password));
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT ExtractCallback::GetStream(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode) {
  try {
    if (!outStream) return E_INVALIDARG;
    *outStream = nullptr;
    DiscardTemp();
    current_ = -1;
    skipWrite_ = true;
    entryFolders_.clear();
    replacement_.Reset();
    if (archive_.CancelCurrentOperation) return E_ABORT;
    if (index >= archive_.items_.size()) return S_OK;
    current_ = index;
    archive_.CurrentItemIndex = static_cast<int>(index);
    if (askExtractMode != kExtract || testOnly_) return S_OK;
    return PrepareTarget(index, outStream);
  } catch (...) {
    DiscardTemp();
    return E_FAIL;
  }
}

HRESULT ExtractCallback::PrepareTarget(uint32_t index, ISequentialOutStream** outStream) {
  TJclCompressionItem& item = archive_.items_[index];
  skipWrite_ = false;
  isLink_ = false;
  linkData_.clear();

  // The stored name decides the target; an unnamed single stream takes the archive's name.
  std::string stored = item.PackedName.empty() ? archive_.GetNestedArchiveName(item) : item.PackedName;
  if (!keepPaths_) {
    std::string relative;
    if (common::SplitEntryPath(stored, &relative) == common::PathVerdict::Ok) {
      stored = std::filesystem::path(relative).filename().string();
    }
  }
  std::filesystem::path target;
  if (common::ResolveEntryTarget(destDir_, stored, &target) != common::PathVerdict::Ok) {
    // Refused: nothing is written; the stored name, as text, names the failed row.
    item.FileName = destDir_.string() + "/" + stored;
    item.OperationSuccess = OS::osUnsafePath;
    skipWrite_ = true;
    return S_OK;
  }

  std::string fileName = target.string();
  item.FileName = fileName;
  ComPtr<ISequentialOutStream> replacement;
  if (archive_.OnExtract) archive_.OnExtract(index, fileName, replacement);
  if (archive_.CancelCurrentOperation && !replacement) return E_ABORT;
  if (replacement) {
    replacement_ = replacement;
    *outStream = replacement.Detach();
    skipWrite_ = true;
    return S_OK;
  }
  if (item.OperationSuccess != OS::osNoOperation) {
    // Decided before the data was asked for (skip): nothing is written.
    skipWrite_ = true;
    return S_OK;
  }

  // The handler may have renamed the target; it must still lie inside the destination.
  target = std::filesystem::path(fileName).lexically_normal();
  const auto rel = target.lexically_relative(destDir_.lexically_normal());
  if (rel.empty() || *rel.begin() == ".." || rel == ".") {
    if (!(item.Directory() && (rel == "." || rel.empty()) && !keepPaths_)) {
      item.OperationSuccess = OS::osUnsafePath;
      skipWrite_ = true;
      return S_OK;
    }
  }
  item.FileName = target.string();
  target_ = target;

  if (item.Directory()) {
    if (keepPaths_) {
      NoteMissingFolders(target);
      const FolderState state = EnsureSafeFolder(target);
      if (state == FolderState::Ok) {
        folders_.emplace_back(target, item.LastWriteTime);
      } else {
        item.OperationSuccess = state == FolderState::Unsafe ? OS::osUnsafePath : OS::osWriteError;
        RemoveEntryFolders();
      }
    }
    skipWrite_ = true;
    return S_OK;
  }

  const uint32_t type = FileTypeOf(item);
  if (type != 0 && type != S_IFREG && type != S_IFLNK) {
    // Devices, pipes and sockets are never created.
    item.OperationSuccess = OS::osUnsafePath;
    skipWrite_ = true;
    return S_OK;
  }

  NoteMissingFolders(target.parent_path());
  if (const FolderState state = EnsureSafeFolder(target.parent_path()); state != FolderState::Ok) {
    item.OperationSuccess = state == FolderState::Unsafe ? OS::osUnsafePath : OS::osWriteError;
    RemoveEntryFolders();
    skipWrite_ = true;
    return S_OK;
  }

  if (type == S_IFLNK || item.IsSymLink) {
    isLink_ = true;
    *outStream = MakeCom<LinkBodyStream>(linkData_).Detach();
    return S_OK;
  }

  int err = 0;
  temp_ = TempNameBeside(target);
  file_ = OutFileStream::Create(temp_, &err, 0666);
  if (!file_) {
    temp_.clear();
    item.OperationSuccess = OS::osWriteError;
    RemoveEntryFolders();
    skipWrite_ = true;
    return S_OK;
  }
  *outStream = ComPtr<ISequentialOutStream>(file_.Get()).Detach();
  return S_OK;
}

HRESULT ExtractCallback::PrepareOperation(int32_t) { return archive_.CancelCurrentOperation ? E_ABORT : S_OK; }

HRESULT ExtractCallback::SetOperationResult(int32_t opRes) {
  try {
    if (current_ < 0 || static_cast<size_t>(current_) >= archive_.items_.size()) return S_OK;
    TJclCompressionItem& item = archive_.items_[static_cast<size_t>(current_)];
    if (item.OperationSuccess != OS::osNoOperation) {
      // Already decided (skipped, refused, or the disk failed): keep that outcome.
    } else if (replacement_) {
      // The handler took the data; a stop leaves the entry without an outcome.
      if (!archive_.CancelCurrentOperation) item.OperationSuccess = OutcomeFromResult(opRes);
    } else if (testOnly_ || skipWrite_ || item.Directory()) {
      item.OperationSuccess = OutcomeFromResult(opRes);
    } else {
      FinishFile(item, opRes);
    }
    replacement_.Reset();
    DiscardTemp();
    if (IsFailure(item.OperationSuccess)) RemoveEntryFolders();
    entryFolders_.clear();
    current_ = -1;
    return archive_.CancelCurrentOperation ? E_ABORT : S_OK;
  } catch (...) {
    DiscardTemp();
    return E_FAIL;
  }
}

void ExtractCallback::FinishFile(TJclCompressionItem& item, int32_t opRes) {
  if (opRes != kOK) {
    item.OperationSuccess = OutcomeFromResult(opRes);
    return;
  }
  if (isLink_) {
    const std::string linkTarget = !item.SymLink.empty() ? item.SymLink : linkData_;
    std::error_code ec;
    if (!common::LinkTargetStaysInside(destDir_, target_, linkTarget)) {
      item.OperationSuccess = OS::osUnsafePath;
      return;
    }
    const auto temp = TempNameBeside(target_);
    if (::symlink(linkTarget.c_str(), temp.c_str()) != 0 || ::rename(temp.c_str(), target_.c_str()) != 0) {
      ::unlink(temp.c_str());
      item.OperationSuccess = OS::osWriteError;
      return;
    }
    item.OperationSuccess = OS::osOK;
    return;
  }
  if (!file_) {
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  bool known = false;
  const unsigned perms = PermissionsFor(item, &known);
  if (known) ::fchmod(file_->Descriptor(), perms);
  if (item.LastWriteTime != 0) {
    const timespec mtime = FileTimeToTimespec(item.LastWriteTime);
    const timespec times[2] = {item.LastAccessTime ? FileTimeToTimespec(item.LastAccessTime) : mtime, mtime};
    ::futimens(file_->Descriptor(), times);
  }
  int err = 0;
  if (!file_->Commit(false, &err)) {
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  file_.Reset();
  struct stat st {};
  if (::lstat(target_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    item.OperationSuccess = OS::osWriteError;  // a folder stands where the file should go
    return;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    item.OperationSuccess = OS::osWriteError;
    return;
  }
  temp_.clear();
  item.OperationSuccess = OS::osOK;
}

void ExtractCallback::DiscardTemp() {
  file_.Reset();
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

void ExtractCallback::FinishFolders() {
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    if (it->second == 0) continue;
    const timespec mtime = FileTimeToTimespec(it->second);
    const timespec times[2] = {mtime, mtime};
    ::utimensat(AT_FDCWD, it->first.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
}

}  // namespace velmor::engine
