#include "app/session/zip_dm_unit.h"

#include <algorithm>
#include <stdexcept>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "adapters/decoder_formats.h"
#include "engine/entry_target_path.h"
#include "app/settings/language.h"
#include "app/settings/language_names.h"
#include "common/own_temp_names.h"
#include "common/platform_folders.h"
#include "common/private_folder.h"
#include "common/text_utf.h"
#include "engine/compression_error.h"
#include "engine/format_registry.h"

namespace velmor::app {

using engine::EJclCompressionError;
using engine::TJclCompressionArchiveFormat;
using engine::TJclCompressionArchiveFormats;

namespace {

// Formats whose single stream is itself an archive to open (x.tar.gz, x.tar.bz2, an RPM's
// payload), told by the library's own format name, not by the name shown for it.
bool WrapsOneArchive(const engine::TJclCompressionArchiveFormat& format) {
  const std::string name = common::AsciiLower(format.Name);
  return name == "gzip" || name == "bzip2" || name == "rpm";
}

std::string OwnFolderName() { return std::to_string(::getpid()); }

// The temporary folder's "velmor", unless another user holds that name there (a shared /tmp):
// then one of this user's own.
std::filesystem::path OpenTempBase() {
  const std::filesystem::path shared = common::TempDir() / "velmor";
  struct stat st {};
  if (::lstat(shared.c_str(), &st) != 0 || (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())) return shared;
  return common::TempDir() / ("velmor-user" + std::to_string(::geteuid()));
}

bool IsInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  const std::filesystem::path rel = file.lexically_normal().lexically_relative(folder.lexically_normal());
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

}  // namespace

std::filesystem::path NestedArchiveFolder() { return common::AppDataDir() / "Velmor"; }
std::filesystem::path NestedArchiveWorkFolder() { return NestedArchiveFolder() / OwnFolderName(); }
std::filesystem::path PreviewFolder() { return NestedArchiveFolder() / "img" / OwnFolderName(); }
std::filesystem::path OpenTempFolder() { return OpenTempBase() / OwnFolderName(); }

bool EnsureWorkFolder(const std::filesystem::path& folder) {
  return common::EnsurePrivateFolder(folder.parent_path()) && common::EnsurePrivateFolder(folder);
}

void RemoveStaleWorkFolders() {
  for (const auto& base : {NestedArchiveFolder(), NestedArchiveFolder() / "img", OpenTempBase()}) {
    common::RemoveStaleProcessFolders(base, "");
  }
}

void Tzip_dm::RemoveOwnWorkFolders(bool withNested) {
  std::error_code ignored;
  std::filesystem::remove_all(OpenTempFolder(), ignored);
  std::filesystem::remove_all(PreviewFolder(), ignored);
  if (withNested) std::filesystem::remove_all(NestedArchiveWorkFolder(), ignored);
}

namespace {

// The part of a name after its last "." (with the dot), or empty.
std::string ExtensionOf(const std::string& name) {
  const std::string base = std::filesystem::path(name).filename().string();
  const size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot);
}

std::string WithoutExtension(const std::string& name) {
  const std::string ext = ExtensionOf(name);
  return name.substr(0, name.size() - ext.size());
}

// Entry paths in normal form: "/" separates. Tape archives made with "tar cf x.tar ." store
// "./a.txt" (and the folder "." itself): the "./" prefix is dropped so that the tree shows no
// folder named ".". A leading "/" stays, and a file named "." stays so: extraction refuses
// both in every format, so they must still look so there (an empty name would take the
// archive's own name, as the nameless stream of a compressed file does).
// Most names are in normal form already: those keep their place in the archive's name
// store, and only a name that changes is written anew.
void NormalizePackedName(engine::TJclCompressionItem& item) {
  const std::string_view stored = item.PackedName;
  const bool backslash = stored.find('\\') != std::string_view::npos;
  if (!backslash && !stored.starts_with("./") && stored != ".") return;
  std::string name(stored);
  std::replace(name.begin(), name.end(), '\\', '/');
  size_t lead = 0;
  while (name.compare(lead, 2, "./") == 0) lead += 2;
  name.erase(0, lead);
  if (name == "." && item.Directory()) name.clear();
  item.PackedName = name;
}

// A single file name ending in ".tar", with no folder part.
bool IsPlainTarName(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  const std::string lower = common::AsciiLower(name);
  return lower.size() > 4 && lower.ends_with(".tar");
}

// UTF-16 code-unit order of a code point: supplementary characters (surrogate pairs) sort
// between U+D7FF and U+E000.
uint32_t Utf16OrderKey(uint32_t cp) {
  if (cp < 0xD800) return cp;
  if (cp >= 0x10000) return cp - 0x10000 + 0xD800;
  return cp + 0x100000;
}

uint32_t DecodeAt(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return b0;
  int len = (b0 & 0xE0) == 0xC0 ? 2 : (b0 & 0xF0) == 0xE0 ? 3 : (b0 & 0xF8) == 0xF0 ? 4 : 1;
  if (len == 1 || i + len > s.size()) return b0;
  uint32_t cp = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

}  // namespace

Tzip_dm::Tzip_dm(TSessionUI& ui, const SessionOptions& options) : ui_(ui) {
  FConfigIni = options.settingsFile.empty() ? std::make_unique<settings::SettingsStore>()
                                            : std::make_unique<settings::SettingsStore>(options.settingsFile);
  FTranslator = options.catalogueFolder.empty() ? std::make_unique<settings::Translator>()
                                                : std::make_unique<settings::Translator>(options.catalogueFolder);
  translatorScope_ = std::make_unique<settings::CurrentTranslatorScope>(*FTranslator);
  settings::ApplyStartupLanguage(*FTranslator, *FConfigIni, options.arguments);
  adapters::RegisterDecoderFormats(FConfigIni->AcePassword());
  // What a crashed or killed session extracted is removed now.
  RemoveStaleWorkFolders();
}

Tzip_dm::~Tzip_dm() {
  FConfigIni->Save();
  ReleaseArchive();
  RemoveOwnWorkFolders(true);
}

std::string Tzip_dm::SetLanguage(const std::string& Value) {
  return settings::SetLanguage(*FTranslator, *FConfigIni, Value);
}

std::string Tzip_dm::ISO2Language(const std::string& LanguageCountry) {
  return settings::ISO2Language(LanguageCountry);
}

int Tzip_dm::CompareUtf16Order(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  // Back up to the start of the character that differs.
  while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80) --i;
  const uint32_t ka = Utf16OrderKey(DecodeAt(a, i));
  const uint32_t kb = Utf16OrderKey(DecodeAt(b, i));
  if (ka != kb) return ka < kb ? -1 : 1;
  return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
}

int Tzip_dm::CompressionArchiveSort(const TJclCompressionItem* Item1, const TJclCompressionItem* Item2) {
  return CompareUtf16Order(Item1->PackedName, Item2->PackedName);
}

void Tzip_dm::SortItems() {
  FItems.clear();
  FUnlisted = 0;
  if (!FArchive) return;
  FItems.reserve(FArchive->ItemCount());
  for (size_t i = 0; i < FArchive->ItemCount(); ++i) {
    if (FArchive->Items(i).RootEntry) {
      ++FUnlisted;
    } else {
      FItems.push_back(&FArchive->Items(i));
    }
  }
  // Entries with the same name keep the engine's order: the items lie in one vector, so their
  // addresses are that order. (std::sort needs no buffer beside the list, unlike stable_sort,
  // whose half-size copy came on top of a million-entry listing's peak.)
  std::sort(FItems.begin(), FItems.end(), [](const TJclCompressionItem* a, const TJclCompressionItem* b) {
    const int order = CompressionArchiveSort(a, b);
    return order != 0 ? order < 0 : std::less<const TJclCompressionItem*>()(a, b);
  });
}

std::unique_ptr<TJclCompressionArchive> Tzip_dm::MakeArchiveObject(const TJclCompressionArchiveFormat& format,
                                                                   const std::string& name, uint64_t size, bool mask,
                                                                   bool compress) const {
  if (compress) return std::make_unique<engine::TJclCompressArchive>(format, name, size, mask);
  // A set of numbered volumes is read-only: it is never rewritten in place.
  if (format.CanUpdate && format.CreateOutArchive && !mask) {
    return std::make_unique<engine::TJclUpdateArchive>(format, name, size, mask);
  }
  if (format.CreateDecompressArchive) return format.CreateDecompressArchive(format, name, size, mask);
  return std::make_unique<engine::TJclDecompressArchive>(format, name, size, mask);
}

engine::NameDecoding Tzip_dm::ReadingNameDecoding() const {
  engine::NameDecoding decoding;
  decoding.codePage = codePageOverride_.empty() ? FConfigIni->CodePage() : codePageOverride_;
  decoding.interfaceLanguage = FTranslator->Language();
  return decoding;
}

void Tzip_dm::PrepareForReading(TJclCompressionArchive& archive) {
  archive.NameCodePage = ReadingNameDecoding();
  archive.OnPassword = [this](std::string& pw) {
    if (!openPassword_.empty()) {
      pw = openPassword_;
      openPasswordUsed_ = true;
      return true;
    }
    if (openPasswordDeclined_) return false;
    std::string typed;
    if (!ui_.AskPassword(typed) || typed.empty()) {
      openPasswordDeclined_ = true;
      return false;
    }
    openPassword_ = typed;
    pw = typed;
    openPasswordUsed_ = true;
    return true;
  };
}

bool Tzip_dm::TryList(TJclCompressionArchive& archive, bool requireNamedFirstEntry) {
  try {
    archive.ListFiles();
  } catch (const EJclCompressionError&) {
    return false;
  }
  if (!requireNamedFirstEntry) return true;
  return archive.ItemCount() > 0 && !archive.Items(0).PackedName.empty();
}

bool Tzip_dm::CreateArchive(std::unique_ptr<TJclCompressionArchive>& AArchive, const std::string& FileName,
                            bool ACompress) {
  if (FArchive) CloseAllArchive();
  const bool ownArchive = &AArchive == &FArchive;
  try {
    // Volume naming: a.7z.001 -> a.7z.%.3d; a.001.zip -> a.%.3d.zip.
    std::string name = FileName;
    uint64_t size = 0;
    bool mask = false;
    const std::string ext = ExtensionOf(FileName);
    const std::string inner = ExtensionOf(WithoutExtension(FileName));
    std::error_code ec;
    if (ext == ".001") {
      mask = true;
      name = WithoutExtension(FileName) + ".%.3d";
      size = std::filesystem::file_size(FileName, ec);
    } else if (inner == ".001") {
      mask = true;
      name = WithoutExtension(WithoutExtension(FileName)) + ".%.3d" + ext;
      size = std::filesystem::file_size(FileName, ec);
    }
    if (ec) size = 0;

    const auto& registry = TJclCompressionArchiveFormats::Instance();
    std::vector<const TJclCompressionArchiveFormat*> candidates;
    if (ACompress) {
      candidates = registry.FindCompressFormats(FileName);
    } else {
      candidates = registry.FindUpdateFormats(FileName);
      if (candidates.empty()) candidates = registry.FindDecompressFormats(FileName);
    }

    AArchive.reset();
    for (const auto* format : candidates) {
      AArchive = MakeArchiveObject(*format, name, size, mask, ACompress);
      if (ACompress) continue;
      PrepareForReading(*AArchive);
      if (TryList(*AArchive, true)) break;
      AArchive.reset();
    }

    if (!ACompress && !AArchive) {
      // Detection by content: every readable format in registry order.
      for (size_t i = 0; i < registry.GetDecompressFormatCount() && !AArchive; ++i) {
        const auto& format = registry.GetDecompressFormat(i);
        if (!format.DetectByContent) continue;
        auto candidate = MakeArchiveObject(format, name, size, mask, false);
        PrepareForReading(*candidate);
        if (TryList(*candidate, false)) AArchive = std::move(candidate);
      }
    }

    if (AArchive && !ACompress) {
      for (size_t i = 0; i < AArchive->ItemCount(); ++i) NormalizePackedName(AArchive->Items(i));
      if (ownArchive) SortItems();
    }
    return AArchive != nullptr;
  } catch (...) {
    AArchive.reset();
    if (ownArchive) FItems.clear();
    return false;
  }
}

void Tzip_dm::OpenArchive(const std::string& FileName, bool AReCall) {
  ReleaseArchive();
  // The nested archive's folder stays when the nested archive itself is what opens.
  RemoveOwnWorkFolders(!IsInside(FileName, NestedArchiveWorkFolder()));
  openPassword_.clear();
  openPasswordDeclined_ = false;
  struct ForgetOpenPassword {
    Tzip_dm& s;
    ~ForgetOpenPassword() {
      std::fill(s.openPassword_.begin(), s.openPassword_.end(), '\0');
      s.openPassword_.clear();
    }
  } forget{*this};

  if (!OpenWithPassword(FileName)) {
    FArchive.reset();
    FItems.clear();
    return;
  }

  TJclCompressionArchive& archive = *FArchive;
  const TJclCompressionArchiveFormat& outerFormat = archive.Format();
  // The stream's own name counts when it is a plain tar name (gzip keeps one; Velmor's own
  // .tgz files carry "x.tar"), so that such a file opens as the tar inside, as unnamed ones do.
  if (!AReCall && WrapsOneArchive(outerFormat) &&
      archive.ItemCount() == 1 && !archive.Items(0).Directory() &&
      (archive.Items(0).PackedName.empty() || IsPlainTarName(archive.Items(0).PackedName)) &&
      !archive.GetNestedArchiveName(archive.Items(0)).empty()) {
    const std::string streamName = archive.Items(0).PackedName.str();
    std::string inner;
    try {
      const auto folder = NestedArchiveWorkFolder();
      if (!EnsureWorkFolder(folder)) throw std::runtime_error("no working folder");
      Archive_Sel_Init();
      archive.Items(0).Selected = true;
      archive.OnExtract = nullptr;
      archive.ExtractSelected(folder.string() + "/", true);
      if (!engine::EntryTargetPath(archive, 0, engine::ExtractionRoot(folder.string()), true, &inner)) inner.clear();
    } catch (...) {
      inner.clear();
    }
    if (!inner.empty()) OpenArchive(inner, false);
    if (FArchive) {
      nestedOuterName_ = FileName;
      nestedOuterFormat_ = &outerFormat;
      nestedStreamName_ = streamName;
    } else {
      OpenArchive(FileName, true);
    }
    return;
  }

  if (archive.ItemCount() > 0 && archive.Items(0).PackedName.empty() && !archive.Items(0).Directory()) {
    archive.Items(0).PackedName = archive.GetNestedArchiveName(archive.Items(0));
    extracted_.NoteUnnamed(0);
  }
}

void Tzip_dm::ReleaseArchive() {
  extracted_.ForgetArchive();
  FItems.clear();
  FArchive.reset();
  nestedOuterName_.clear();
  nestedOuterFormat_ = nullptr;
  nestedStreamName_.clear();
}

void Tzip_dm::CloseArchive() {
  ReleaseArchive();
  RemoveOwnWorkFolders(true);
}

void Tzip_dm::CloseAllArchive() { ReleaseArchive(); }

void Tzip_dm::Archive_Sel_Init() {
  if (!FArchive) return;
  for (size_t i = 0; i < FArchive->ItemCount(); ++i) {
    auto& item = FArchive->Items(i);
    item.Selected = false;
    item.OperationSuccess = engine::TJclCompressionOperationSuccess::osNoOperation;
  }
  extracted_.Clear();
}

TJclCompressionItem* Tzip_dm::GetItem(int Index) {
  if (Index < 0 || Index >= GetItemCount()) return nullptr;
  return const_cast<TJclCompressionItem*>(FItems[static_cast<size_t>(Index)]);
}

int Tzip_dm::GetItemCount() {
  if (!FArchive) return 0;
  if (FArchive->ItemCount() != FItems.size() + FUnlisted) SortItems();
  return static_cast<int>(FItems.size());
}

std::span<const TJclCompressionItem* const> Tzip_dm::SortedItems() {
  GetItemCount();
  return FItems;
}

std::string Tzip_dm::GetArchiveName() const {
  if (FArchive && !nestedOuterName_.empty()) return nestedOuterName_;
  return OpenFileName();
}

std::string Tzip_dm::OpenFileName() const {
  if (!FArchive || FArchive->VolumeCount() == 0) return {};
  return FArchive->Volumes(0).FileName;
}

bool Tzip_dm::IsArchiveFormat(const std::string& APath) const {
  static const char* const kNeverArchives[] = {".EXE", ".DLL", ".SYS", ".BPL", ".DOC",
                                               ".DOCX", ".XLS", ".XLSX", ".PPT", ".PPTX"};
  const std::string ext = common::AsciiUpper(ExtensionOf(APath));
  for (const char* never : kNeverArchives) {
    if (ext == never) return false;
  }
  return TJclCompressionArchiveFormats::Instance().FindDecompressFormat(APath) != nullptr;
}

bool Tzip_dm::IsUpdateArchive() const {
  if (!dynamic_cast<engine::TJclUpdateArchive*>(FArchive.get())) return false;
  return nestedOuterName_.empty() || NestedOuterWritable();
}

bool Tzip_dm::NestedOuterWritable() const {
  return nestedOuterFormat_ && nestedOuterFormat_->CreateOutArchive != nullptr;
}

bool Tzip_dm::HasEncryptedItem() const {
  if (!FArchive) return false;
  for (size_t i = 0; i < FArchive->ItemCount(); ++i) {
    if (FArchive->Items(i).Encrypted) return true;
  }
  return false;
}

void Tzip_dm::ExtractSelected(const std::string& ADestDir, bool AutoCreateSubDir) {
  if (!FArchive) return;
  for (size_t i = 0; i < FArchive->ItemCount(); ++i) {
    FArchive->Items(i).OperationSuccess = engine::TJclCompressionOperationSuccess::osNoOperation;
  }
  if (!ADestDir.empty()) extracted_.Begin(ADestDir, AutoCreateSubDir);
  FArchive->CancelCurrentOperation = false;
  try {
    FArchive->ExtractSelected(ADestDir, AutoCreateSubDir);
  } catch (...) {
    // Failed entries keep their outcomes; nothing is shown.
  }
}

}  // namespace velmor::app
