#include "app/session/archive_writer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/dialog_logic/add_list.h"
#include "app/dialog_logic/add_list_model.h"
#include "app/dialog_logic/unique_name.h"
#include "app/dialog_logic/volume_set_name.h"
#include "app/session/work_thread.h"
#include "app/settings/translation.h"
#include "common/atomic_file_write.h"
#include "common/platform_folders.h"
#include "common/private_folder.h"
#include "common/temp_registry.h"
#include "common/text_utf.h"
#include "engine/compression_error.h"
#include "engine/format_registry.h"

namespace velmor::app {

using engine::TJclCompressArchive;
using engine::TJclUpdateArchive;
using engine::TJclCompressionArchive;

namespace {

// The name of the tar wrapped into a single-stream archive, as a reader names the stream:
// a.tgz, a.tar.gz and a.gz all hold a.tar.
std::string TapeNameFor(const std::string& archive) {
  std::string name = std::filesystem::path(archive).stem().string();
  if (common::AsciiLower(std::filesystem::path(name).extension().string()) != ".tar") name += ".tar";
  return name;
}

bool IsSingleStream(const engine::TJclCompressionArchiveFormat& format) {
  const std::string name = common::AsciiLower(format.Name);
  return name == "gzip" || name == "bzip2" || name == "xz";
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::symlink_status(path, ec));
}

// Moves a file over another, copying when they lie on different file systems.
bool MoveReplacing(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  const std::filesystem::path toPath(to);
  // Copied through an atomic file beside the target, so that a full disk leaves the target
  // as it was and no half copy.
  std::ifstream in(from, std::ios::binary);
  common::AtomicFile out(toPath, {.sync = common::SyncPolicy::FileAndFolder, .ending = ".tmp"});
  if (!in || !out.Ok()) return false;
  struct stat st {};
  if (::stat(from.c_str(), &st) == 0) ::fchmod(out.Descriptor(), st.st_mode & 07777);
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    if (got > 0 && !out.Write(std::string_view(buffer.data(), static_cast<size_t>(got)))) return false;
  }
  if (in.bad() || !out.Commit()) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

ArchiveWriter::ArchiveWriter(TSessionUI& ui, ArchiveOpener& opener, TWriteTarget target)
    : ui_(ui), opener_(opener), target_(std::move(target)) {}

void ArchiveWriter::Fail(const std::string& why) {
  result_ = engine::E_FAIL;
  lastError_ = why;
  ReportWriteFailure(lastError_);
}

void ArchiveWriter::Release() {
  target_.archive.reset();
  target_.nested = {};
  if (target_.replaced) target_.replaced();
}

std::string ArchiveWriter::OpenFileName() const {
  if (!target_.archive || target_.archive->VolumeCount() == 0) return {};
  return target_.archive->Volumes(0).FileName;
}

void ArchiveWriter::ApplyCompressionSettings(TJclCompressArchive& archive, int level) const {
  const std::string name = common::AsciiLower(archive.Format().Name);
  const uint32_t cpus = std::max(1u, std::thread::hardware_concurrency());
  auto& s = archive.Settings;
  if (name == "zip") {
    s.method = "Deflate";
    s.level = static_cast<uint32_t>(level);
    s.threads = cpus;
    // With a password, ZIP entries use AES-256 rather than the breakable traditional cipher.
    s.zipEncryption = "AES256";
  } else if (name == "7z") {
    s.level = static_cast<uint32_t>(level);
    s.threads = cpus;
  } else if (name == "gzip") {
    s.level = static_cast<uint32_t>(level);
  } else if (name == "bzip2") {
    s.level = static_cast<uint32_t>(level);
    s.threads = cpus;
  }
}

void ArchiveWriter::ReportWriteFailure(const std::string& what) {
  ui_.ShowError(_T("압축 파일을 만들지 못했습니다.") + "\n" + what);
}

void ArchiveWriter::Compress() {
  result_ = 0;
  lastError_.clear();
  try {
    if (auto* compress = dynamic_cast<TJclCompressArchive*>(target_.archive.get())) compress->Compress();
  } catch (const engine::EJclCompressionError& e) {
    result_ = engine::E_FAIL;
    lastError_ = e.what();
  } catch (const std::exception& e) {
    result_ = engine::E_FAIL;
    lastError_ = e.what();
  }
}

void ArchiveWriter::RunWorker(TProgressUI* progress) {
  if (progress) {
    target_.archive->OnProgress = [progress](int64_t v, int64_t m) { progress->OnProgress(v, m); };
    progress->SetArchive(target_.archive.get());
  }
  ui_.SetMainWindowEnabled(false);
  {
    TWorkThread worker([this] { Compress(); });
    while (worker.Working) {
      ui_.ProcessEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ui_.SetMainWindowEnabled(true);
  if (progress) progress->SetArchive(nullptr);
  if (target_.archive) target_.archive->OnProgress = nullptr;
}

void ArchiveWriter::ReopenWritten(const std::string& fileName) {
  const std::string outerName = target_.nested.outerName;
  const auto* outerFormat = target_.nested.outerFormat;
  const std::string streamName = target_.nested.streamName;
  target_.archive.reset();
  target_.nested = {};
  target_.archive = opener_.Create(fileName, false);
  if (target_.archive && !outerName.empty()) {
    target_.nested.outerName = outerName;
    target_.nested.outerFormat = outerFormat;
    target_.nested.streamName = streamName;
  }
  if (target_.replaced) target_.replaced();
}

bool ArchiveWriter::RefuseUnwritableNested() {
  if (target_.nested.Empty() || target_.nested.Writable()) return false;
  Fail(_T("이 압축 파일은 바꿀 수 없습니다. 바깥 압축 형식으로 다시 쓸 수 없습니다."));
  return true;
}

bool ArchiveWriter::RecompressNested(const std::string& innerFile, TProgressUI* progress) {
  std::error_code ec;
  // Written where the file really lies (a link keeps pointing at it), with its permissions.
  const std::string outer = std::filesystem::canonical(target_.nested.outerName, ec).string();
  if (ec || !target_.nested.outerFormat) {
    Fail(target_.nested.outerName + ": " + ec.message());
    return false;
  }
  struct stat st {};
  auto writer = std::make_unique<TJclCompressArchive>(*target_.nested.outerFormat, outer, 0, false);
  writer->NewFileMode = ::stat(outer.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
  try {
    // The stream keeps the name it had (none: a reader names it after the compressed file).
    writer->AddFile(target_.nested.streamName, innerFile);
  } catch (const engine::EJclCompressionError& e) {
    Fail(e.what());
    return false;
  }
  std::unique_ptr<TJclCompressionArchive> inner = std::move(target_.archive);
  target_.archive = std::move(writer);
  if (progress) progress->SetCaption(_T("작업중"));
  RunWorker(progress);
  const bool cancelled = target_.archive->CancelCurrentOperation;
  target_.archive = std::move(inner);
  // Pointers into the writer's entries must not outlive it.
  if (target_.replaced) target_.replaced();
  if (result_ == 0 && !cancelled) return true;
  result_ = engine::E_FAIL;
  if (!cancelled) ReportWriteFailure(lastError_);
  return false;
}

void ArchiveWriter::Create(const std::string& fileName, const std::vector<std::string>& addFiles, int compressionLevel,
                           const std::string& password, int64_t volumeSize) {
  // A password asked for is never dropped: a format that cannot encrypt writes nothing, and
  // the shown archive stays open.
  const auto* requested = engine::TJclCompressionArchiveFormats::Instance().FindCompressFormat(fileName);
  if (requested && !password.empty() && !requested->CanEncrypt()) {
    Fail(_T(kFormatCannotEncryptMessage));
    return;
  }

  Release();
  result_ = 0;
  lastError_.clear();

  // An existing file is never overwritten: a name already taken gives way to a free one beside
  // it. A split archive takes a name none of whose volumes exists, so that a new set never
  // mixes with the volumes of an older one.
  std::string target = fileName;
  std::error_code ec;
  if (volumeSize > 0) {
    target = FreeVolumeSetName(target);
  } else if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
    target = UniqueName(target);
  }

  const auto* format = engine::TJclCompressionArchiveFormats::Instance().FindCompressFormat(target);
  if (!format) return;

  // Probe: the target can be created (an empty file stands there until the archive replaces it).
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    result_ = engine::E_FAIL;
    lastError_ = target + ": " + std::strerror(error);
    if (error == EACCES || error == EPERM) {
      ui_.ShowError("해당 파일을 생성할 수 없습니다.\r\n관리자 권한이 필요합니다.");
    } else {
      ReportWriteFailure(lastError_);
    }
    return;
  }
  ::close(fd);
  // A signal before the archive replaces the probe removes the probe (and never the archive).
  const common::TTempRegistration probe(common::RegisterTempFile(target));

  std::string name = target;
  if (volumeSize > 0) {
    ::unlink(target.c_str());
    name = VolumePattern(target);
  }
  auto archive = std::make_unique<TJclCompressArchive>(*format, name, volumeSize > 0 ? static_cast<uint64_t>(volumeSize) : 0,
                                                       volumeSize > 0);
  archive->Password = password;
  archive->DuplicateCheck = engine::TJclDuplicateCheck::dcAll;
  ApplyCompressionSettings(*archive, compressionLevel);
  target_.archive = std::move(archive);
  if (target_.replaced) target_.replaced();

  const std::string kind = common::AsciiLower(format->Name);
  if (kind == "gzip" || kind == "bzip2") {
    bool wrap = false;
    if (addFiles.size() == 1) {
      const TAddListLine line = ParseAddListLine(addFiles[0]);
      if (line.fieldCount >= 3) {
        if (IsFolder(line.path)) {
          wrap = true;
        } else {
          // A file that already is a tape archive is compressed as it is.
          const auto* tar = engine::TJclCompressionArchiveFormats::Instance().FindByName("tar");
          engine::TJclDecompressArchive probe(*tar, line.path, 0, false);
          try {
            probe.ListFiles();
            wrap = probe.ItemCount() == 0;
          } catch (...) {
            wrap = true;
          }
        }
      }
    }
    if (addFiles.size() > 1 || wrap) {
      std::unique_ptr<TJclCompressionArchive> compressor = std::move(target_.archive);
      // The tape holds the sources' contents: it lives in a folder of our own (0700), is
      // readable by this user only, and goes with the folder however the write ends.
      common::TPrivateTempFolder tapeFolder(common::TempDir());
      if (tapeFolder.Path().empty()) {
        result_ = engine::E_FAIL;
        lastError_ = common::TempDir().string() + ": " + std::strerror(errno);
        ReportWriteFailure(lastError_);
        ::unlink(target.c_str());
        return;
      }
      const std::string tape = (tapeFolder.Path() / TapeNameFor(target)).string();
      const auto* tarFormat = engine::TJclCompressionArchiveFormats::Instance().FindByName("tar");
      auto tapeWriter = std::make_unique<TJclCompressArchive>(*tarFormat, tape, 0, false);
      tapeWriter->DuplicateCheck = engine::TJclDuplicateCheck::dcAll;
      tapeWriter->NewFileMode = 0600;
      target_.archive = std::move(tapeWriter);
      Add("", addFiles);
      const bool tapeWritten = result_ == 0 && std::filesystem::exists(tape, ec) && target_.archive;
      Release();
      if (tapeWritten) {
        tapeFolder.RegisterFile(tape);
        target_.archive = std::move(compressor);
        Add("", {tape});
      } else {
        ::unlink(target.c_str());
      }
      return;
    }
  }

  Add("", addFiles);
}

void ArchiveWriter::Add(const std::string& basePath, const std::vector<std::string>& addFiles) {
  auto* archive = dynamic_cast<TJclCompressArchive*>(target_.archive.get());
  if (!archive) return;
  if (RefuseUnwritableNested()) return;
  const bool isUpdate = dynamic_cast<TJclUpdateArchive*>(archive) != nullptr;
  const bool isNew = !isUpdate;
  if (isUpdate && IsSingleStream(archive->Format())) {
    // gzip, bzip2 and xz compress exactly one file; the library would fail with a bare code.
    Fail(_T("이 압축 파일에는 파일을 하나만 담을 수 있어 추가할 수 없습니다."));
    return;
  }
  std::string base = basePath;
  if (!base.empty() && base.back() != '/') base += '/';
  archive->CancelCurrentOperation = false;
  archive->DuplicateCheck = engine::TJclDuplicateCheck::dcAll;
  result_ = 0;
  lastError_.clear();

  std::unique_ptr<TProgressUI> progress = ui_.CreateProgress();
  if (progress) {
    progress->SetCaption(_T("준비중"));
    progress->Show();
  }
  ui_.ProcessEvents();

  // Leaves the session as it was before the add: the archive's file reopened when it holds
  // something, else nothing open.
  auto abandon = [&] {
    const std::string name = OpenFileName();
    std::error_code ec;
    if (isNew && !name.empty() && std::filesystem::exists(name, ec) && std::filesystem::file_size(name, ec) == 0) {
      Release();
      std::filesystem::remove(name, ec);  // the empty probe of a new archive
    }
    if (!name.empty() && std::filesystem::exists(name, ec) && std::filesystem::file_size(name, ec) > 0) {
      ReopenWritten(name);
    } else {
      Release();
    }
  };

  for (size_t i = 0; i < addFiles.size(); ++i) {
    const TAddListLine line = ParseAddListLine(addFiles[i]);
    std::string stored = base + line.name;
    while (!stored.empty() && stored.back() == '/') stored.pop_back();
    try {
      if (IsFolder(line.path)) {
        archive->AddDirectory(stored, line.path, line.recurseIntoDir, line.addFilesInDir);
      } else {
        archive->AddFile(stored, line.path);
        if (progress) {
          progress->ShowName(common::Utf8ToWide(stored).size() > 60 ? std::filesystem::path(stored).filename().string()
                                                                    : stored);
        }
      }
    } catch (const engine::EJclCompressionError& e) {
      Fail(e.what());
      abandon();
      return;
    }
    if (progress) {
      progress->OnProgress(static_cast<int64_t>(i + 1), static_cast<int64_t>(addFiles.size()));
      if (progress->Cancelled()) {
        abandon();
        return;
      }
    }
    ui_.ProcessEvents();
  }
  if (archive->ItemCount() == 0) return;

  if (progress) progress->SetCaption(_T("작업중"));
  if (auto* update = dynamic_cast<TJclUpdateArchive*>(archive)) update->ReplaceVolumes = false;
  RunWorker(progress.get());

  if (archive->CancelCurrentOperation) {
    const std::string leftover = isUpdate ? archive->Volumes(0).TmpFileName : archive->Volumes(0).FileName;
    if (isUpdate) {
      // The archive added to is as it was: it is open again as it stands on disk (with the
      // compressed file it came from, if any).
      const std::string original = archive->Volumes(0).FileName;
      ReopenWritten(original);
    } else {
      Release();
    }
    std::error_code ec;
    if (!leftover.empty()) std::filesystem::remove(leftover, ec);
    return;
  }
  if (result_ != 0) {
    ReportWriteFailure(lastError_);
    if (isNew) {
      // Nothing was written: the empty probe of a new archive goes too.
      const std::string name = archive->Volumes(0).FileName;
      std::error_code ec;
      if (std::filesystem::exists(name, ec) && std::filesystem::file_size(name, ec) == 0) {
        std::filesystem::remove(name, ec);
      }
    }
    return;
  }
  const std::string finalName = archive->Volumes(0).FileName;
  const std::string tempName = archive->Volumes(0).TmpFileName;
  if (isUpdate && !target_.nested.outerName.empty() && !tempName.empty()) {
    // The archive was unpacked from a compressed file: the new tar goes back into that file
    // first, and the unpacked copy is replaced only when the compressed file holds it.
    if (!RecompressNested(tempName, progress.get())) {
      std::error_code ec;
      std::filesystem::remove(tempName, ec);
      archive->Volumes(0).TmpFileName.clear();
      return;
    }
  }
  if (progress) progress->ShowFinished();
  if (finalName.empty()) {
    Release();
    return;
  }
  if (isUpdate && !tempName.empty()) {
    // The archive is replaced where it really lies (a link keeps pointing at it).
    std::error_code ec;
    const std::string real = std::filesystem::canonical(finalName, ec).string();
    if (ec || !MoveReplacing(tempName, real)) {
      std::filesystem::remove(tempName, ec);
      result_ = engine::E_FAIL;
      lastError_ = finalName + ": " + std::strerror(errno);
      ReportWriteFailure(lastError_);
    }
  }
  ReopenWritten(finalName);
}

void ArchiveWriter::DeleteSelected() {
  auto* update = dynamic_cast<TJclUpdateArchive*>(target_.archive.get());
  if (!update) return;
  if (RefuseUnwritableNested()) return;
  for (size_t i = 0; i < update->ItemCount();) {
    if (update->Items(i).Selected) {
      update->DeleteItem(i);
    } else {
      ++i;
    }
  }
  if (target_.replaced) target_.replaced();
  if (update->ItemCount() == 0) {
    std::vector<std::string> files;
    for (size_t v = 0; v < update->VolumeCount(); ++v) files.push_back(update->Volumes(v).FileName);
    // An archive unpacked from a compressed file goes with that file.
    if (!target_.nested.outerName.empty()) files.push_back(target_.nested.outerName);
    Release();
    for (const auto& f : files) {
      std::error_code ec;
      std::filesystem::remove(f, ec);
    }
    return;
  }
  ClearEntryStates(*update);
  const bool nested = !target_.nested.outerName.empty();
  // An archive unpacked from a compressed file is replaced only after that file was.
  update->ReplaceVolumes = !nested;
  update->CancelCurrentOperation = false;
  std::unique_ptr<TProgressUI> progress = ui_.CreateProgress();
  if (progress) {
    progress->SetCaption(_T("작업중"));
    progress->Show();
  }
  RunWorker(progress.get());
  if (nested && result_ == 0 && !update->CancelCurrentOperation) {
    const std::string tempName = update->Volumes(0).TmpFileName;
    update->Volumes(0).TmpFileName.clear();
    std::error_code ec;
    if (!RecompressNested(tempName, progress.get())) {
      std::filesystem::remove(tempName, ec);
      return;
    }
    const std::string unpacked = std::filesystem::canonical(update->Volumes(0).FileName, ec).string();
    if (ec || !MoveReplacing(tempName, unpacked)) std::filesystem::remove(tempName, ec);
  }
  if (result_ == 0) {
    if (progress) progress->ShowFinished();
  } else if (!update->CancelCurrentOperation) {
    ReportWriteFailure(lastError_);
  }
}

}  // namespace velmor::app
