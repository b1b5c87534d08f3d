/*
 * Gives the engine the binary layout of the format library's COM-style interfaces, so that
 * pointers it gets from CreateObject, and objects it hands back, agree slot for slot with what the
 * library calls. Each interface is an abstract class whose virtual methods stand in the library's
 * order, and a derived interface appends its slots after its base's; reordering, inserting or
 * removing a method breaks every call past that point. The IID constants are what QueryInterface
 * compares. The enums give the numeric property identifiers, ask modes and operation results the
 * library exchanges, and the flag constants decode the archive error and warning properties.
 */
#pragma once
// 7-Zip's published archive interfaces, declared from their slot order. IUnknown has exactly
// three slots and no virtual destructor: declaring one would shift every later slot.
// Methods a caller may rely on are commented where the contract is not obvious.
#include "engine/com_types.h"

namespace velmor::engine {

// IID form {23170F69-40C1-278A-0000-00yy00xx0000}.
constexpr GUID SevenZipIID(uint8_t yy, uint8_t xx) {
  // Only bytes 3 and 5 of the final eight vary: SevenZipIID(0x06, 0x60) yields
  // {23170F69-40C1-278A-0000-000600600000}.
  return GUID{0x23170F69, 0x40C1, 0x278A, {0x00, 0x00, 0x00, yy, 0x00, xx, 0x00, 0x00}};
}

// Does not follow the SevenZipIID pattern, so its fields are written out in full.
constexpr GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_IProgress = SevenZipIID(0x00, 0x05);
constexpr GUID IID_ISequentialInStream = SevenZipIID(0x03, 0x01);
constexpr GUID IID_ISequentialOutStream = SevenZipIID(0x03, 0x02);
constexpr GUID IID_IInStream = SevenZipIID(0x03, 0x03);
constexpr GUID IID_IOutStream = SevenZipIID(0x03, 0x04);
constexpr GUID IID_IStreamGetSize = SevenZipIID(0x03, 0x06);
constexpr GUID IID_ICompressProgressInfo = SevenZipIID(0x04, 0x04);
constexpr GUID IID_ICryptoGetTextPassword = SevenZipIID(0x05, 0x10);
constexpr GUID IID_ICryptoGetTextPassword2 = SevenZipIID(0x05, 0x11);
constexpr GUID IID_ISetProperties = SevenZipIID(0x06, 0x03);
constexpr GUID IID_IArchiveOpenCallback = SevenZipIID(0x06, 0x10);
constexpr GUID IID_IArchiveExtractCallback = SevenZipIID(0x06, 0x20);
constexpr GUID IID_IArchiveOpenVolumeCallback = SevenZipIID(0x06, 0x30);
constexpr GUID IID_IInArchiveGetStream = SevenZipIID(0x06, 0x40);
constexpr GUID IID_IArchiveOpenSetSubArchiveName = SevenZipIID(0x06, 0x50);
constexpr GUID IID_IInArchive = SevenZipIID(0x06, 0x60);
constexpr GUID IID_IArchiveUpdateCallback = SevenZipIID(0x06, 0x80);
constexpr GUID IID_IArchiveUpdateCallback2 = SevenZipIID(0x06, 0x82);
constexpr GUID IID_IOutArchive = SevenZipIID(0x06, 0xA0);

// QueryInterface fills *out for a matching iid and fails otherwise; AddRef and Release return the
// reference count after the change, and the Release that brings it to zero destroys the object.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
};

// A short count is not the end of data, so readers loop until a call reports 0.
class ISequentialInStream : public IUnknown {
 public:
  // Reads up to size bytes; *processed 0 means end of stream.
  virtual HRESULT Read(void* data, uint32_t size, uint32_t* processed) = 0;
};

class ISequentialOutStream : public IUnknown {
 public:
  // Writes up to size bytes; a short write must be reported through *processed.
  virtual HRESULT Write(const void* data, uint32_t size, uint32_t* processed) = 0;
};

class IInStream : public ISequentialInStream {
 public:
  // origin: 0 set, 1 current, 2 end.
  virtual HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) = 0;
};

// Seek takes the same origin codes as IInStream::Seek and reports the resulting absolute position
// in *newPosition.
class IOutStream : public ISequentialOutStream {
 public:
  virtual HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* newPosition) = 0;
  virtual HRESULT SetSize(uint64_t newSize) = 0;
};

class IStreamGetSize : public IUnknown {
 public:
  virtual HRESULT GetSize(uint64_t* size) = 0;
};

// SetTotal announces the amount of work, then SetCompleted reports the running amount in the same
// unit; the completed pointer can be null, which UpdateCallback::SetCompleted checks for.
class IProgress : public IUnknown {
 public:
  virtual HRESULT SetTotal(uint64_t total) = 0;
  virtual HRESULT SetCompleted(const uint64_t* completeValue) = 0;
};

class ICompressProgressInfo : public IUnknown {
 public:
  virtual HRESULT SetRatioInfo(const uint64_t* inSize, const uint64_t* outSize) = 0;
};

class ICryptoGetTextPassword : public IUnknown {
 public:
  // The library frees the returned BSTR.
  virtual HRESULT CryptoGetTextPassword(BSTR* password) = 0;
};

class ICryptoGetTextPassword2 : public IUnknown {
 public:
  // passwordIsDefined is 0 or 1; as with CryptoGetTextPassword, the library frees the returned
  // BSTR.
  virtual HRESULT CryptoGetTextPassword2(int32_t* passwordIsDefined, BSTR* password) = 0;
};

class ISetProperties : public IUnknown {
 public:
  // names and values are parallel arrays of numProps entries, names[i] going with values[i].
  virtual HRESULT SetProperties(const wchar_t* const* names, const PROPVARIANT* values, uint32_t numProps) = 0;
};

class IArchiveOpenCallback : public IUnknown {
 public:
  virtual HRESULT SetTotal(const uint64_t* files, const uint64_t* bytes) = 0;
  virtual HRESULT SetCompleted(const uint64_t* files, const uint64_t* bytes) = 0;
};

class IArchiveOpenVolumeCallback : public IUnknown {
 public:
  virtual HRESULT GetProperty(PROPID propID, PROPVARIANT* value) = 0;
  // Opens the volume with the given name; S_FALSE when it does not exist.
  virtual HRESULT GetStream(const wchar_t* name, IInStream** inStream) = 0;
};

// Passed as askExtractMode to GetStream and PrepareOperation, it tells whether the item is to be
// written out, only checked, or passed over.
enum ExtractAskMode : int32_t { kExtract = 0, kTest = 1, kSkip = 2 };

// The value given to SetOperationResult after each item; anything but kOK says why that item
// failed.
enum ExtractOperationResult : int32_t {
  kOK = 0,
  kUnsupportedMethod = 1,
  kDataError = 2,
  kCRCError = 3,
  kUnavailable = 4,
  kUnexpectedEnd = 5,
  kDataAfterEnd = 6,
  kIsNotArc = 7,
  kHeadersError = 8,
  kWrongPassword = 9,
};

// For each item the library calls GetStream, then PrepareOperation, then SetOperationResult, with
// progress through the inherited IProgress slots in between.
class IArchiveExtractCallback : public IProgress {
 public:
  // *outStream may stay null: the library then skips writing (but still decodes for testing).
  virtual HRESULT GetStream(uint32_t index, ISequentialOutStream** outStream, int32_t askExtractMode) = 0;
  virtual HRESULT PrepareOperation(int32_t askExtractMode) = 0;
  virtual HRESULT SetOperationResult(int32_t opRes) = 0;
};

class IInArchive : public IUnknown {
 public:
  virtual HRESULT Open(IInStream* stream, const uint64_t* maxCheckStartPosition, IArchiveOpenCallback* openCallback) = 0;
  virtual HRESULT Close() = 0;
  virtual HRESULT GetNumberOfItems(uint32_t* numItems) = 0;
  virtual HRESULT GetProperty(uint32_t index, PROPID propID, PROPVARIANT* value) = 0;
  // numItems 0xFFFFFFFF with indices null means every item.
  virtual HRESULT Extract(const uint32_t* indices, uint32_t numItems, int32_t testMode,
                          IArchiveExtractCallback* extractCallback) = 0;
  virtual HRESULT GetArchiveProperty(PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT GetNumberOfProperties(uint32_t* numProps) = 0;
  virtual HRESULT GetPropertyInfo(uint32_t index, BSTR* name, PROPID* propID, VARTYPE* varType) = 0;
  virtual HRESULT GetNumberOfArchiveProperties(uint32_t* numProps) = 0;
  virtual HRESULT GetArchivePropertyInfo(uint32_t index, BSTR* name, PROPID* propID, VARTYPE* varType) = 0;
};

class IInArchiveGetStream : public IUnknown {
 public:
  virtual HRESULT GetStream(uint32_t index, ISequentialInStream** stream) = 0;
};

class IArchiveUpdateCallback : public IProgress {
 public:
  // For each output index, newData and newProps say whether content and properties come from the
  // callback (1) or are copied from old item indexInArchive (0); UpdateCallback gives a new item
  // 0xFFFFFFFF as its old index.
  virtual HRESULT GetUpdateItemInfo(uint32_t index, int32_t* newData, int32_t* newProps, uint32_t* indexInArchive) = 0;
  virtual HRESULT GetProperty(uint32_t index, PROPID propID, PROPVARIANT* value) = 0;
  virtual HRESULT GetStream(uint32_t index, ISequentialInStream** inStream) = 0;
  virtual HRESULT SetOperationResult(int32_t operationResult) = 0;
};

class IArchiveUpdateCallback2 : public IArchiveUpdateCallback {
 public:
  virtual HRESULT GetVolumeSize(uint32_t index, uint64_t* size) = 0;
  virtual HRESULT GetVolumeStream(uint32_t index, ISequentialOutStream** volumeStream) = 0;
};

class IOutArchive : public IUnknown {
 public:
  // The library asks updateCallback about each output index from 0 to numItems-1.
  virtual HRESULT UpdateItems(ISequentialOutStream* outStream, uint32_t numItems, IArchiveUpdateCallback* updateCallback) = 0;
  virtual HRESULT GetFileTimeType(uint32_t* type) = 0;
};

// Item and handler property identifiers.
enum : PROPID {
  // The values are fixed by the library and sent as PROPID; the gaps are identifiers with no name
  // here, such as 21, which UpdateCallback::GetProperty writes as a literal.
  kpidNoProperty = 0,
  kpidPath = 3,
  kpidName = 4,
  kpidExtension = 5,
  kpidIsDir = 6,
  kpidSize = 7,
  kpidPackSize = 8,
  kpidAttrib = 9,
  kpidCTime = 10,
  kpidATime = 11,
  kpidMTime = 12,
  kpidSolid = 13,
  kpidEncrypted = 15,
  kpidCRC = 19,
  kpidMethod = 22,
  kpidHostOS = 23,
  kpidFileSystem = 24,
  kpidUser = 25,
  kpidGroup = 26,
  kpidBlock = 27,
  kpidComment = 28,
  kpidCharacts = 47,
  kpidPosixAttrib = 53,
  kpidSymLink = 54,
  kpidErrorFlags = 71,    // archive property: kArcError* bits
  kpidWarningFlags = 72,  // archive property: the same bits, as warnings
  kpidHardLink = 90,
};

// Bits of the archive's error and warning flags.
constexpr uint32_t kArcErrorHeaders = 1u << 1;
// Bits 0 and 4 have no name here; a kpidErrorFlags or kpidWarningFlags value is tested against
// these with &.
constexpr uint32_t kArcErrorEncryptedHeaders = 1u << 2;
constexpr uint32_t kArcErrorUnavailableStart = 1u << 3;
constexpr uint32_t kArcErrorUnexpectedEnd = 1u << 5;
constexpr uint32_t kArcErrorDataAfterEnd = 1u << 6;

namespace handler_prop {
// Identifiers for SevenZipLibrary::GetHandlerProperty, which describes a format by its index
// rather than an item; class identifiers and signatures come back as BSTRs of raw bytes, read with
// PropVariant::AsBytes.
enum : PROPID {
  kName = 0,
  kClassID = 1,
  kExtension = 2,
  kAddExtension = 3,
  kUpdate = 4,
  kKeepName = 5,
  kSignature = 6,
  kMultiSignature = 7,
  kSignatureOffset = 8,
  kAltStreams = 9,
  kNtSecure = 10,
  kFlags = 11,
  kTimeFlags = 12,
};
}  // namespace handler_prop

// Windows attribute bits used by the engine.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_UNIX_EXTENSION = 0x8000;  // high 16 bits carry st_mode

}  // namespace velmor::engine
