#include "app/session/archive_opener.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "app/session/work_folders.h"
#include "app/settings/translation.h"
#include "engine/entry_target_path.h"
#include "common/text_utf.h"
#include "engine/compression_error.h"
#include "engine/format_registry.h"

namespace velmor::app {

using engine::EJclCompressionError;
using engine::TJclCompressionArchive;
using engine::TJclCompressionArchiveFormat;
using engine::TJclCompressionArchiveFormats;

namespace {

// Formats whose single stream is itself an archive to open (x.tar.gz, x.tar.bz2, an RPM's
// payload), told by the library's own format name, not by the name shown for it.
bool WrapsOneArchive(const TJclCompressionArchiveFormat& format) {
  const std::string name = common::AsciiLower(format.Name);
  return name == "gzip" || name == "bzip2" || name == "rpm";
}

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

// Creates an archive object of one family for a format.
std::unique_ptr<TJclCompressionArchive> MakeArchiveObject(const TJclCompressionArchiveFormat& format,
                                                          const std::string& name, uint64_t size, bool mask,
                                                          bool compress) {
  if (compress) return std::make_unique<engine::TJclCompressArchive>(format, name, size, mask);
  // A set of numbered volumes is read-only: it is never rewritten in place.
  if (format.CanUpdate && format.CreateOutArchive && !mask) {
    return std::make_unique<engine::TJclUpdateArchive>(format, name, size, mask);
  }
  if (format.CreateDecompressArchive) return format.CreateDecompressArchive(format, name, size, mask);
  return std::make_unique<engine::TJclDecompressArchive>(format, name, size, mask);
}

bool TryList(TJclCompressionArchive& archive, bool requireNamedFirstEntry) {
  try {
    archive.ListFiles();
  } catch (const EJclCompressionError&) {
    return false;
  }
  if (!requireNamedFirstEntry) return true;
  return archive.ItemCount() > 0 && !archive.Items(0).PackedName.empty();
}

// Overwrites a password before letting it go.
void Wipe(std::string& password) {
  std::fill(password.begin(), password.end(), '\0');
  password.clear();
}

}  // namespace

std::string OpenFailureText(TOpenFailure failure) {
  switch (failure) {
    case TOpenFailure::NoSuchFile: return _T("파일이 없습니다.");
    case TOpenFailure::NotAnArchive: return _T("압축 파일이 아니거나 손상된 파일입니다.");
    case TOpenFailure::None:
    case TOpenFailure::WrongPassword:
    case TOpenFailure::NoPassword: break;
  }
  return {};
}

void ClearEntryStates(TJclCompressionArchive& archive) {
  for (size_t i = 0; i < archive.ItemCount(); ++i) {
    auto& item = archive.Items(i);
    item.Selected = false;
    item.OperationSuccess = engine::TJclCompressionOperationSuccess::osNoOperation;
    item.FileName.clear();
  }
}

ArchiveOpener::ArchiveOpener(TSessionUI& ui, std::function<engine::NameDecoding()> nameDecoding,
                             std::filesystem::path nestedFolder)
    : ui_(ui), nameDecoding_(std::move(nameDecoding)), nestedFolder_(std::move(nestedFolder)) {}

void ArchiveOpener::PrepareForReading(TJclCompressionArchive& archive) {
  if (nameDecoding_) archive.NameCodePage = nameDecoding_();
  archive.OnPassword = [this](std::string& pw) {
    if (!password_.empty()) {
      pw = password_;
      passwordUsed_ = true;
      return true;
    }
    if (passwordDeclined_) return false;
    std::string typed;
    if (!ui_.AskPassword(typed) || typed.empty()) {
      passwordDeclined_ = true;
      return false;
    }
    password_ = typed;
    pw = typed;
    passwordUsed_ = true;
    return true;
  };
}

std::unique_ptr<TJclCompressionArchive> ArchiveOpener::Create(const std::string& fileName, bool compress) {
  std::unique_ptr<TJclCompressionArchive> archive;
  try {
    // Volume naming: a.7z.001 -> a.7z.%.3d; a.001.zip -> a.%.3d.zip.
    std::string name = fileName;
    uint64_t size = 0;
    bool mask = false;
    const std::string ext = ExtensionOf(fileName);
    const std::string inner = ExtensionOf(WithoutExtension(fileName));
    std::error_code ec;
    if (ext == ".001") {
      mask = true;
      name = WithoutExtension(fileName) + ".%.3d";
      size = std::filesystem::file_size(fileName, ec);
    } else if (inner == ".001") {
      mask = true;
      name = WithoutExtension(WithoutExtension(fileName)) + ".%.3d" + ext;
      size = std::filesystem::file_size(fileName, ec);
    }
    if (ec) size = 0;

    const auto& registry = TJclCompressionArchiveFormats::Instance();
    std::vector<const TJclCompressionArchiveFormat*> candidates;
    if (compress) {
      candidates = registry.FindCompressFormats(fileName);
    } else {
      candidates = registry.FindUpdateFormats(fileName);
      if (candidates.empty()) candidates = registry.FindDecompressFormats(fileName);
    }

    for (const auto* format : candidates) {
      archive = MakeArchiveObject(*format, name, size, mask, compress);
      if (compress) continue;
      PrepareForReading(*archive);
      if (TryList(*archive, true)) break;
      archive.reset();
    }

    if (!compress && !archive) {
      // Detection by content: every readable format in registry order.
      for (size_t i = 0; i < registry.GetDecompressFormatCount() && !archive; ++i) {
        const auto& format = registry.GetDecompressFormat(i);
        if (!format.DetectByContent) continue;
        auto candidate = MakeArchiveObject(format, name, size, mask, false);
        PrepareForReading(*candidate);
        if (TryList(*candidate, false)) archive = std::move(candidate);
      }
    }

    if (archive && !compress) {
      for (size_t i = 0; i < archive->ItemCount(); ++i) NormalizePackedName(archive->Items(i));
    }
    return archive;
  } catch (...) {
    return nullptr;
  }
}

std::unique_ptr<TJclCompressionArchive> ArchiveOpener::CreateWithPassword(const std::string& fileName) {
  if (fileName.empty()) {
    lastFailure_ = TOpenFailure::NotAnArchive;
    return nullptr;
  }
  std::error_code ec;
  if (std::filesystem::status(fileName, ec).type() == std::filesystem::file_type::not_found) {
    lastFailure_ = TOpenFailure::NoSuchFile;
    return nullptr;
  }
  for (;;) {
    passwordUsed_ = false;
    if (auto archive = Create(fileName, false)) {
      lastFailure_ = TOpenFailure::None;
      return archive;
    }
    if (!passwordUsed_) {
      lastFailure_ = passwordDeclined_ ? TOpenFailure::NoPassword : TOpenFailure::NotAnArchive;
      return nullptr;
    }
    // The library asked for a password, was given one, and the archive did not open with it.
    lastFailure_ = TOpenFailure::WrongPassword;
    Wipe(password_);
    std::string typed;
    if (!ui_.AskPasswordAgain(typed) || typed.empty()) return nullptr;
    password_ = std::move(typed);
  }
}

TOpenedArchive ArchiveOpener::Open(const std::string& fileName, bool noNestedStep) {
  password_.clear();
  passwordDeclined_ = false;
  struct ForgetPassword {
    std::string& password;
    ~ForgetPassword() { Wipe(password); }
  } forget{password_};

  std::unique_ptr<TJclCompressionArchive> archive = CreateWithPassword(fileName);
  if (!archive) return {};

  const TJclCompressionArchiveFormat& outerFormat = archive->Format();
  // The stream's own name counts when it is a plain tar name (gzip keeps one; Velmor's own
  // .tgz files carry "x.tar"), so that such a file opens as the tar inside, as unnamed ones do.
  if (!noNestedStep && WrapsOneArchive(outerFormat) && archive->ItemCount() == 1 && !archive->Items(0).Directory() &&
      (archive->Items(0).PackedName.empty() || IsPlainTarName(archive->Items(0).PackedName)) &&
      !archive->GetNestedArchiveName(archive->Items(0)).empty()) {
    const std::string streamName = archive->Items(0).PackedName.str();
    std::string inner;
    try {
      if (!EnsureWorkFolder(nestedFolder_)) throw std::runtime_error("no working folder");
      ClearEntryStates(*archive);
      archive->Items(0).Selected = true;
      archive->OnExtract = nullptr;
      archive->ExtractSelected(nestedFolder_.string() + "/", true);
      if (!engine::EntryTargetPath(*archive, 0, engine::ExtractionRoot(nestedFolder_.string()), true, &inner)) {
        inner.clear();
      }
    } catch (...) {
      inner.clear();
    }
    archive.reset();
    TOpenedArchive opened;
    if (!inner.empty()) opened = Open(inner, false);
    if (opened.archive) {
      opened.nested = {fileName, &outerFormat, streamName};
      return opened;
    }
    // The tar inside could not be opened: what was unpacked goes (unless the compressed file
    // itself was unpacked there, one layer further out), and the compressed file opens as it is.
    if (!IsInside(fileName, nestedFolder_)) {
      std::error_code ignored;
      std::filesystem::remove_all(nestedFolder_, ignored);
    }
    return Open(fileName, true);
  }

  if (archive->ItemCount() > 0 && archive->Items(0).PackedName.empty() && !archive->Items(0).Directory()) {
    archive->Items(0).PackedName = archive->GetNestedArchiveName(archive->Items(0));
    return {std::move(archive), {}, /*firstEntryUnnamed=*/true};
  }
  return {std::move(archive), {}};
}

}  // namespace velmor::app
