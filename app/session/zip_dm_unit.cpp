#include "app/session/zip_dm_unit.h"

#include <algorithm>
#include <functional>
#include <iostream>

#include "adapters/decoder_formats.h"
#include "engine/entry_target_path.h"
#include "app/settings/language.h"
#include "common/text_utf.h"
#include "engine/format_registry.h"

namespace velmor::app {

using engine::TJclCompressionArchiveFormats;

void Tzip_dm::RemoveOwnWorkFolders(bool withNested) {
  std::error_code ignored;
  std::filesystem::remove_all(OpenTempFolder(), ignored);
  std::filesystem::remove_all(PreviewFolder(), ignored);
  if (withNested) std::filesystem::remove_all(NestedArchiveWorkFolder(), ignored);
}

namespace {

constexpr std::string_view kSettingsLeftAloneMessage =
    "설정 파일을 끝까지 읽지 못해서 그대로 둡니다. 지금 바꾸는 설정은 저장되지 않습니다.";

// The part of a name after its last "." (with the dot), or empty.
std::string ExtensionOf(const std::string& name) {
  const std::string base = std::filesystem::path(name).filename().string();
  const size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot);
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

Tzip_dm::Tzip_dm(TSessionUI& ui, const SessionOptions& options)
    : ui_(ui),
      opener_(ui, [this] { return ReadingNameDecoding(); }, NestedArchiveWorkFolder()),
      writer_(ui, opener_, TWriteTarget{FArchive, nested_, [this] { SortItems(); }}) {
  FConfigIni = std::make_unique<settings::SettingsStore>(
      options.settingsFile.empty() ? settings::SettingsStore::DefaultPath() : options.settingsFile,
      options.settingsAccess);
  FTranslator = options.catalogueFolder.empty() ? std::make_unique<settings::Translator>()
                                                : std::make_unique<settings::Translator>(options.catalogueFolder);
  translatorScope_ = std::make_unique<settings::CurrentTranslatorScope>(*FTranslator);
  settings::ApplyStartupLanguage(*FTranslator, *FConfigIni, options.arguments);
  // A settings file that could not be read whole is left as it is, and the person is told
  // that what they change now will not be kept (a session that only reads has nothing to say).
  if (!FConfigIni->ReadOnly() && !FConfigIni->ReadWhole()) {
    std::cerr << "velmor: " << FConfigIni->Problem() << "; the settings file is left as it is\n";
    ui_.ShowError(_T(kSettingsLeftAloneMessage) + "\n" + FConfigIni->FilePath().string());
  }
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

engine::NameDecoding Tzip_dm::ReadingNameDecoding() const {
  engine::NameDecoding decoding;
  decoding.codePage = codePageOverride_.empty() ? FConfigIni->CodePage() : codePageOverride_;
  decoding.interfaceLanguage = FTranslator->Language();
  return decoding;
}

bool Tzip_dm::CreateArchive(std::unique_ptr<TJclCompressionArchive>& AArchive, const std::string& FileName,
                            bool ACompress) {
  if (FArchive) CloseAllArchive();
  AArchive = opener_.Create(FileName, ACompress);
  if (&AArchive == &FArchive) SortItems();
  return AArchive != nullptr;
}

void Tzip_dm::OpenArchive(const std::string& FileName, bool AReCall) {
  ReleaseArchive();
  // The nested archive's folder stays when the nested archive itself is what opens.
  RemoveOwnWorkFolders(!IsInside(FileName, NestedArchiveWorkFolder()));
  TOpenedArchive opened = opener_.Open(FileName, AReCall);
  FArchive = std::move(opened.archive);
  nested_ = std::move(opened.nested);
  if (opened.firstEntryUnnamed) extracted_.NoteUnnamed(0);
  SortItems();
}

void Tzip_dm::ReleaseArchive() {
  extracted_.ForgetArchive();
  FItems.clear();
  FArchive.reset();
  nested_ = {};
}

void Tzip_dm::CloseArchive() {
  ReleaseArchive();
  RemoveOwnWorkFolders(true);
}

void Tzip_dm::CloseAllArchive() { ReleaseArchive(); }

void Tzip_dm::Archive_Sel_Init() {
  if (FArchive) ClearEntryStates(*FArchive);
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
  if (FArchive && !nested_.Empty()) return nested_.outerName;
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
  return nested_.Empty() || nested_.Writable();
}

std::string Tzip_dm::OpenFailureMessage(const std::string& FileName) const {
  const std::string why = OpenFailureText(LastOpenFailure());
  if (why.empty()) return {};
  return _T("압축 파일을 열 수 없습니다.") + "\n" + FileName + "\n" + why;
}

std::string Tzip_dm::WhyUnchangeable() const {
  if (!FArchive || IsUpdateArchive()) return {};
  if (!nested_.Empty() && !nested_.Writable()) {
    return _T("이 압축 파일은 바꿀 수 없습니다. 바깥 압축 형식으로 다시 쓸 수 없습니다.");
  }
  const engine::TJclCompressionArchiveFormat& format = FArchive->Format();
  // A format the library writes is read-only here only as a set of volumes.
  if (format.CanUpdate && format.CreateOutArchive) return _T("분할 압축 파일은 바꿀 수 없습니다.");
  // Named as the person knows it: by the file's extension (an .egg file is read by the
  // "AlZip" format).
  std::string kind = common::AsciiUpper(ExtensionOf(GetArchiveName()));
  if (!kind.empty()) kind.erase(0, 1);
  if (kind.empty()) kind = format.Name;
  std::string text = _T("이 압축 형식(%s)은 바꿀 수 없습니다.");
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, kind);
  return text;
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
