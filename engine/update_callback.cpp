/*
 * Answers the format library's questions while it writes an archive, reading everything from the
 * TJclCompressArchive it is bound to: its item list, password, progress hook and cancel flag. Each
 * index of items_ is either a new item or a reference to an item of the old archive. New items'
 * data comes from disk through InFileStream, and symbolic links supply their target text through
 * an in-memory stream. The progress, item-info, stream and result methods return E_ABORT once
 * CancelCurrentOperation is set, which is how cancellation reaches the library; a source file that
 * cannot be opened is recorded in sourceError_.
 */
#include "engine/update_callback.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "common/text_utf.h"
#include "engine/compression_archive.h"
#include "engine/file_streams.h"
#include "engine/prop_variant.h"

namespace velmor::engine {
namespace {

// Holds a symbolic link's target as the data the library stores for it.
class MemoryInStream final : public ComObject<MemoryInStream, ISequentialInStream> {
 public:
  explicit MemoryInStream(std::string data) : data_(std::move(data)) {}
  // Hands out the remaining bytes in chunks of at most size: a 10-byte target read with size 4
  // gives 4, 4, 2 and then 0, the end-of-stream signal.
  HRESULT Read(void* data, uint32_t size, uint32_t* processed) override {
    return Guarded([&] {
      const size_t n = std::min<size_t>(size, data_.size() - pos_);
      std::memcpy(data, data_.data() + pos_, n);
      pos_ += n;
      if (processed) *processed = static_cast<uint32_t>(n);
      return S_OK;
    });
  }

 private:
  friend class ComObject<MemoryInStream, ISequentialInStream>;
  ~MemoryInStream() override = default;
  std::string data_;
  size_t pos_ = 0;
};

}  // namespace

HRESULT UpdateCallback::SetTotal(uint64_t total) {
  return Guarded(
      [&] {
        // total_ is kept for SetCompleted, which receives only the completed amount; progress
        // starts at 0 of total.
        total_ = total;
        if (archive_.OnProgress) archive_.OnProgress(0, static_cast<int64_t>(total));
        return archive_.CancelCurrentOperation ? E_ABORT : S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT UpdateCallback::SetCompleted(const uint64_t* completeValue) {
  return Guarded(
      [&] {
        if (completeValue && archive_.OnProgress) {
          archive_.OnProgress(static_cast<int64_t>(*completeValue), static_cast<int64_t>(total_));
        }
        return archive_.CancelCurrentOperation ? E_ABORT : S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT UpdateCallback::GetUpdateItemInfo(uint32_t index, int32_t* newData, int32_t* newProps,
                                          uint32_t* indexInArchive) {
  return Guarded(
      [&] {
        if (index >= archive_.items_.size()) return E_INVALIDARG;
        const TJclCompressionItem& item = archive_.items_[index];
        // Items marked kNewItemIndex take both data and properties from this callback; any other
        // item is copied from the old archive, e.g. Index 7 yields newData 0, newProps 0,
        // indexInArchive 7.
        const bool isNew = item.Index == kNewItemIndex;
        if (newData) *newData = isNew ? 1 : 0;
        if (newProps) *newProps = isNew ? 1 : 0;
        if (indexInArchive) *indexInArchive = isNew ? 0xFFFFFFFFu : item.Index;
        return archive_.CancelCurrentOperation ? E_ABORT : S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT UpdateCallback::GetProperty(uint32_t index, PROPID propID, PROPVARIANT* value) {
  return Guarded(
      [&] {
        // Cleared first, so an out-of-range index, any property not handled below, and a zero
        // POSIX mode, write time, access time or non-link are all reported as VT_EMPTY, meaning
        // absent rather than 0.
        value->vt = VT_EMPTY;
        if (index >= archive_.items_.size()) return E_INVALIDARG;
        const TJclCompressionItem& item = archive_.items_[index];
        switch (propID) {
          case kpidPath: SetPropString(value, common::Utf8ToWide(item.PackedName)); break;
          case kpidIsDir: SetPropBool(value, item.Directory()); break;
          case kpidSize: SetPropUInt64(value, item.FileSize); break;
          case kpidAttrib: SetPropUInt32(value, item.Attributes); break;
          case kpidPosixAttrib:
            if (item.PosixAttributes) SetPropUInt32(value, item.PosixAttributes);
            break;
          case kpidMTime:
            if (item.LastWriteTime) SetPropFileTime(value, item.LastWriteTime);
            break;
          case kpidATime:
            if (item.LastAccessTime()) SetPropFileTime(value, item.LastAccessTime());
            break;
          case kpidSymLink:
            if (item.IsSymLink) SetPropString(value, common::Utf8ToWide(item.SymLink()));
            break;
          // Not named in the kpid enum, so it is written as its number; every item is reported as
          // not an anti-item.
          case 21:  // kpidIsAnti: nothing we add deletes anything
            SetPropBool(value, false);
            break;
          default: break;
        }
        return S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT UpdateCallback::GetStream(uint32_t index, ISequentialInStream** inStream) {
  return Guarded(
      [&] {
        if (!inStream) return E_INVALIDARG;
        *inStream = nullptr;
        if (archive_.CancelCurrentOperation) return E_ABORT;
        if (index >= archive_.items_.size()) return E_INVALIDARG;
        TJclCompressionItem& item = archive_.items_[index];
        // Set before any return below, so it points at this item whether it is a directory, a link
        // or a file.
        archive_.CurrentItemIndex = static_cast<int>(index);
        // A directory gets S_OK with a null stream because it has no data.
        if (item.Directory()) return S_OK;
        if (item.IsSymLink) {
          *inStream = MakeCom<MemoryInStream>(item.SymLink()).Detach();
          return S_OK;
        }
        int err = 0;
        auto stream = InFileStream::Open(item.FileName.str(), &err);
        if (!stream) {
          sourceError_ = item.FileName + ": " + std::strerror(err ? err : ENOENT);
          // Packs errno into the low 16 bits under 0x8007: errno 13 gives 0x8007000D, and a
          // failure that left err at 0 is reported as ENOENT.
          return static_cast<HRESULT>(0x80070000u | (static_cast<uint32_t>(err ? err : ENOENT) & 0xFFFF));
        }
        *inStream = ComPtr<ISequentialInStream>(stream.Get()).Detach();
        return S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT UpdateCallback::SetOperationResult(int32_t) {
  // The per-item result is ignored; only cancellation is reported back.
  return Guarded([&] { return archive_.CancelCurrentOperation ? E_ABORT : S_OK; }, &archive_.LibraryCallFailure);
}

// Volumes are cut by the output stream itself (ArchiveOutStream), never by the library.
HRESULT UpdateCallback::GetVolumeSize(uint32_t, uint64_t*) { return S_FALSE; }

HRESULT UpdateCallback::GetVolumeStream(uint32_t, ISequentialOutStream**) { return S_FALSE; }

HRESULT UpdateCallback::CryptoGetTextPassword2(int32_t* passwordIsDefined, BSTR* password) {
  return Guarded(
      [&] {
        if (!password || !passwordIsDefined) return E_INVALIDARG;
        *password = nullptr;
        *passwordIsDefined = archive_.Password.empty() ? 0 : 1;
        *password = AllocBstr(common::Utf8ToWide(archive_.Password));
        return S_OK;
      },
      &archive_.LibraryCallFailure);
}

HRESULT UpdateCallback::CryptoGetTextPassword(BSTR* password) {
  return Guarded(
      [&] {
        if (!password) return E_INVALIDARG;
        *password = AllocBstr(common::Utf8ToWide(archive_.Password));
        return S_OK;
      },
      &archive_.LibraryCallFailure);
}

}  // namespace velmor::engine
