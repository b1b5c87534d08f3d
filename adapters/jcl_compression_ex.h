#pragma once
// The archive classes of the formats read through our own decoder libraries. They are
// decompression archives of the engine, found in its format registry by file name like
// 7z.so's formats, but their reader is the adapter that the DLL-format table creates for
// their class identifier, and they drive it themselves: open on first use, list, and extract
// with the two Extract calls of an extraction of everything.
#include <string>
#include <vector>

#include "adapters/dll_zip.h"
#include "engine/compression_archive.h"
#include "engine/extract_host.h"

namespace velmor::adapters {

class TDllDecompressArchive : public engine::TJclDecompressArchive {
 public:
  TDllDecompressArchive(const engine::TJclCompressionArchiveFormat& format, std::string volumeName,
                        uint64_t volumeMaxSize, bool volumeMask, const TDllFormatTable& table = DllFormats());
  ~TDllDecompressArchive() override;

  // The format's class identifier; all zero here, each format class answers its own.
  virtual GUID ArchiveCLSID() const { return GUID{}; }

  // The adapter, created on first use through the table's CreateObject. Raises
  // EJclCompressionError when no row serves this class identifier.
  engine::ComPtr<engine::IInArchive> InArchive();
  // The adapter's nested-stream interface (asked for once); null when it has none.
  engine::ComPtr<engine::IInArchiveGetStream> InArchiveGetStream();
  // True when the adapter offers nested streams (the decoder adapters do, but never give one).
  bool SupportsNestedArchive();
  // The leading bytes of the format from the table's row (empty for every decoder format).
  std::string ArchiveSignature() const;
  // The keep-paths flag of the last extraction.
  bool AutoCreateSubDir2() const { return FAutoCreateSubDir2; }

  // Lists the entries through the adapter (opened once, on first use).
  void ListFiles() override;
  // Extracts every entry: the adapter gets Extract for all items (0xFFFFFFFF), then with the
  // full index list. Raises at the end when an entry failed.
  void ExtractAll(const std::string& destDir, bool autoCreateSubDir) override;
  // Extracts the selected entries, with their indexes in ascending order.
  void ExtractSelected(const std::string& destDir, bool autoCreateSubDir) override;
  // Decodes the selected entries without writing (Extract in test mode).
  void TestSelected() override;
  // Extracts (or decodes) the request's entries in ascending order, the observer answering
  // every question, the decoders' own (the duplicate decision, a password) included; the
  // extraction of everything makes the adapter's two Extract calls. Raises only when the
  // archive cannot be opened; outcomes are on the entries and in the report.
  engine::ExtractReport Extract(const engine::ExtractRequest& request, engine::ExtractObserver& observer) override;

 private:
  void OpenOnFirstUse();
  void CheckNotDecompressing() const;
  void LoadItem(uint32_t index, engine::TJclCompressionItem& item);
  // Starts an extraction: destination and flag stored, the engine's callback made.
  engine::ComPtr<engine::IArchiveExtractCallback> BeginExtraction(const std::string& destDir, bool autoCreateSubDir,
                                                                   bool testOnly,
                                                                   engine::ExtractHost* host = nullptr);
  void EndExtraction();
  // Runs the adapter over the entries (null: everything, by the adapter's two calls) and ends
  // the extraction BeginExtraction began. Indices outside the list are dropped.
  HRESULT RunReader(const std::vector<uint32_t>* indices, bool testOnly, engine::IArchiveExtractCallback* callback);
  // Raises what went wrong in an extraction: a failed callback, a stop, the reader's result,
  // a failed entry.
  void RaiseOnFailure(HRESULT hr) const;
  // Extracts (or, testOnly, decodes without writing) the selected entries in ascending order.
  void RunSelected(const std::string& destDir, bool autoCreateSubDir, bool testOnly);

  const TDllFormatTable& table_;
  engine::ComPtr<engine::IInArchive> FInArchive;
  engine::ComPtr<engine::IInArchiveGetStream> FInArchiveGetStream;
  bool FOpened = false;
  bool FAutoCreateSubDir2 = true;
  bool FDecompressing = false;
  bool FListing = false;
  int FExtractingAllIndex = -1;
};

// Class identifiers of the decoder formats.
constexpr GUID kEggClassID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x02, 0x20, 0x01, 0x00, 0x00}};
constexpr GUID kAceClassID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x02, 0x20, 0x02, 0x00, 0x00}};
constexpr GUID kLzxClassID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x02, 0x20, 0x03, 0x00, 0x00}};

class TDLLEggDecompressArchive final : public TDllDecompressArchive {
 public:
  using TDllDecompressArchive::TDllDecompressArchive;
  static constexpr const char* kFormatName = "AlZip";
  static constexpr const char* kArchiveName = "AlZip archive";
  static constexpr const char* kArchiveExtensions = "*.alz;*.egg";
  static constexpr GUID kClassID = kEggClassID;
  static constexpr bool MultipleItemContainer() { return true; }
  GUID ArchiveCLSID() const override { return kClassID; }
};

class TDLLACEDecompressArchive final : public TDllDecompressArchive {
 public:
  using TDllDecompressArchive::TDllDecompressArchive;
  static constexpr const char* kFormatName = "ACE";
  static constexpr const char* kArchiveName = "ACE archive";
  static constexpr const char* kArchiveExtensions = "*.ace";
  static constexpr GUID kClassID = kAceClassID;
  static constexpr bool MultipleItemContainer() { return true; }
  GUID ArchiveCLSID() const override { return kClassID; }
};

class TDLLLZXDecompressArchive final : public TDllDecompressArchive {
 public:
  using TDllDecompressArchive::TDllDecompressArchive;
  static constexpr const char* kFormatName = "LZX";
  static constexpr const char* kArchiveName = "LZX archive";
  static constexpr const char* kArchiveExtensions = "*.lzx";
  static constexpr GUID kClassID = kLzxClassID;
  static constexpr bool MultipleItemContainer() { return true; }
  GUID ArchiveCLSID() const override { return kClassID; }
};

// "Sevenzip: Error result (80004001) "Not implemented"" for a failing reader call; raises
// EJclCompressionAbort for E_ABORT. Nothing for S_OK.
void CheckReaderResult(engine::HRESULT hr);

}  // namespace velmor::adapters
