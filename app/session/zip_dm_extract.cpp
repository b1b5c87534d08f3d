// The session's extraction: the full extraction with duplicate policy, progress and report,
// the working extractions used to open and preview entries, and the smart destination.
#include <algorithm>
#include <filesystem>

#include "app/dialog_logic/extract_to_rules.h"
#include "app/session/extract_guards.h"
#include "app/dialog_logic/unique_name.h"
#include "app/session/zip_dm_unit.h"
#include "engine/compression_error.h"
#include "engine/file_streams.h"

namespace velmor::app {

using engine::TJclCompressionOperationSuccess;
using OS = TJclCompressionOperationSuccess;

namespace {

bool AnythingAt(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string WithTrailingSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

// The person's side of an extraction: progress goes to the progress window (without one, the
// window's events keep flowing), a password the library asks for and the output guard's
// question to the session's windows, and each entry's target to the duplicate policy.
class SessionExtractObserver final : public engine::ExtractObserver {
 public:
  SessionExtractObserver(Tzip_dm& session, TSessionUI& ui, TProgressUI* progress, bool keepPaths)
      : session_(session), ui_(ui), progress_(progress), keepPaths_(keepPaths) {}

  void Progress(uint64_t done, uint64_t total) override {
    if (progress_) {
      progress_->OnProgress(static_cast<int64_t>(done), static_cast<int64_t>(total));
    } else {
      ui_.ProcessEvents();
    }
  }
  bool AskPassword(std::string& password) override { return ui_.AskPassword(password) && !password.empty(); }
  void DecideTarget(uint32_t index, std::string& fileName, engine::ComPtr<engine::ISequentialOutStream>& stream) override {
    session_.OnArchiveExtract(index, fileName, stream);
  }
  // What the duplicate policy changes at all: a flattened folder's target, or a file's when
  // something is there already.
  bool DecisionNeeded(const std::string& fileName, bool isFolder) const override {
    return isFolder ? !keepPaths_ : AnythingAt(fileName);
  }
  bool ContinuePastOutputLimit(uint64_t written, uint64_t archiveBytes) override {
    return ui_.AskContinue(OutputLimitQuestion(written, archiveBytes));
  }

 private:
  Tzip_dm& session_;
  TSessionUI& ui_;
  TProgressUI* progress_;
  bool keepPaths_;
};

// The archive's selected entries, by engine index.
std::vector<uint32_t> SelectedIndices(const TJclCompressionArchive& archive) {
  std::vector<uint32_t> indices;
  for (size_t i = 0; i < archive.ItemCount(); ++i) {
    if (archive.Items(i).Selected) indices.push_back(static_cast<uint32_t>(i));
  }
  return indices;
}

}  // namespace

std::string Tzip_dm::OutcomeText(TJclCompressionOperationSuccess s) { return app::OutcomeText(s); }

void Tzip_dm::AskOverwrite(const std::string& FileName, engine::FileTime LastWriteTime, uint64_t FileSize) {
  FDoRename = false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(FileName, ec)) return;  // a folder does not count
  const TOverwriteAnswer answer = ui_.AskOverwrite(FileName, FileSize, LastWriteTime);
  FDoSkip = false;
  FDoStop = false;
  switch (answer.choice) {
    case TOverwriteChoice::Skip: FDoSkip = true; break;
    case TOverwriteChoice::Rename: FDoRename = true; break;
    case TOverwriteChoice::Stop: FDoStop = true; break;
    case TOverwriteChoice::Overwrite: break;
  }
  FQuestion = answer.applyToAll;
}

bool Tzip_dm::OnArchiveExtract(uint32_t AIndex, std::string& FileName,
                               engine::ComPtr<engine::ISequentialOutStream>& Stream) {
  Stream.Reset();
  if (!FArchive || AIndex >= FArchive->ItemCount()) return true;
  TJclCompressionArchive& archive = *FArchive;
  const std::string dest = WithTrailingSlash(archive.DestinationDir);
  const bool keepPaths = archive.AutoCreateSubDir;
  TJclCompressionItem& item = archive.Items(AIndex);

  if (item.Directory()) {
    if (!keepPaths) FileName = dest;
    return true;
  }
  // FileName comes final from the engine: inside the destination, flattened when not keeping
  // paths, in normal form.
  if (AnythingAt(FileName)) {
    if (!FQuestion) AskOverwrite(FileName, item.LastWriteTime, item.FileSize);
    if (FDoStop) {
      archive.CancelCurrentOperation = true;
      Stream = engine::ComPtr<engine::ISequentialOutStream>(engine::MakeCom<engine::DiscardStream>().Get());
      return true;
    }
    if (FDoRename) {
      FileName = UniqueName(FileName);
      extracted_.NoteRenamed(AIndex, FileName);
    }
    if (FDoSkip) item.OperationSuccess = OS::osSkip;
  }
  return true;
}

void Tzip_dm::ExtractArchive(const std::string& Destination, TExtract_Q_Type DuplicateAction, bool UseTree,
                             bool SelectAll, bool ShowResult, bool OpenFolder) {
  FExtractRefused = false;
  if (!FArchive) return;
  TJclCompressionArchive& archive = *FArchive;
  switch (DuplicateAction) {
    case teqt_Req: FQuestion = false; FDoSkip = false; FDoRename = false; FDoStop = false; break;
    case teqt_pass: FQuestion = true; FDoSkip = true; FDoRename = false; FDoStop = false; break;
    case teqt_over: FQuestion = true; FDoSkip = false; FDoRename = false; FDoStop = false; break;
    case teqt_Newname: FQuestion = true; FDoSkip = false; FDoRename = true; FDoStop = false; break;
  }

  if (archive.Password.empty() && HasEncryptedItem()) {
    std::string typed;
    if (!ui_.AskPassword(typed) || typed.empty()) return;
    archive.Password = typed;
  }
  archive.CancelCurrentOperation = false;
  const std::string dest = WithTrailingSlash(Destination);
  FExtractRefused = !ConfirmExtraction(ui_, archive, dest, SelectAll);
  if (FExtractRefused) return;
  std::error_code ec;
  std::filesystem::create_directories(dest, ec);

  std::unique_ptr<TProgressUI> progress = BeginArchiveProgress();

  extracted_.Begin(dest, UseTree);
  SessionExtractObserver observer(*this, ui_, progress.get(), UseTree);
  engine::ExtractRequest request;
  request.destination = dest;
  request.keepPaths = UseTree;
  if (SelectAll) {
    for (size_t i = 0; i < archive.ItemCount(); ++i) archive.Items(i).Selected = true;
    request.all = true;
  } else {
    request.indices = SelectedIndices(archive);
  }
  try {
    archive.Extract(request, observer);
  } catch (...) {
    // The archive could not be read again; failed entries carry their outcomes, the report
    // shows them.
  }
  if (!FDoStop) {
    RetryRejectedPassword([&archive, &observer, &request] {
      request.all = false;
      request.indices = SelectedIndices(archive);
      try {
        archive.Extract(request, observer);
      } catch (...) {
      }
    });
  }
  ForgetPasswordAfterFailure();
  archive.OutputLimitAccepted = false;

  EndArchiveProgress(std::move(progress), !FDoStop && !archive.CancelCurrentOperation);

  if (ShowResult) {
    const TExtractReport report = BuildReport(OpenFolder);
    if (ui_.ShowReport(report) && !report.selectFile.empty()) ui_.ShowInFolder(report.selectFile);
  }
}

std::unique_ptr<TProgressUI> Tzip_dm::BeginArchiveProgress() {
  TJclCompressionArchive& archive = *FArchive;
  std::unique_ptr<TProgressUI> progress = ui_.CreateProgress();
  ui_.SetMainWindowEnabled(false);
  if (progress) {
    progress->SetCaption(std::filesystem::path(GetArchiveName()).filename().string());
    progress->Show();
    ui_.ProcessEvents();
    archive.OnProgress = [p = progress.get()](int64_t value, int64_t maxValue) { p->OnProgress(value, maxValue); };
    progress->SetArchive(&archive);
  } else {
    archive.OnProgress = [this](int64_t, int64_t) { ui_.ProcessEvents(); };
  }
  return progress;
}

void Tzip_dm::EndArchiveProgress(std::unique_ptr<TProgressUI> progress, bool finished) {
  if (progress) {
    if (finished) progress->ShowFinished();
    progress->SetArchive(nullptr);
  }
  if (FArchive) FArchive->OnProgress = nullptr;
  progress.reset();
  ui_.SetMainWindowEnabled(true);
}

std::string Tzip_dm::ExtractedPath(const TJclCompressionItem& item) const {
  if (!FArchive || FArchive->ItemCount() == 0 || item.OperationSuccess == OS::osNoOperation) return {};
  const TJclCompressionItem* first = &FArchive->Items(0);
  if (&item < first || &item >= first + FArchive->ItemCount()) return {};
  return extracted_.PathOf(*FArchive, static_cast<uint32_t>(&item - first));
}

TExtractReport Tzip_dm::BuildReport(bool OpenFolder) {
  TExtractReport report;
  report.openFolder = OpenFolder;
  if (!FArchive) return report;
  const TJclCompressionArchive& archive = *FArchive;
  // A row names where its entry went, worked out when the row is shown; a file the extraction
  // did not reach (it was stopped) reads "취소" under its stored name.
  auto rows = std::make_shared<TEntryRows>(
      [&archive, paths = extracted_](uint32_t index, OS outcome) {
        return outcome == OS::osNoOperation ? archive.Items(index).PackedName.str() : paths.PathOf(archive, index);
      });
  const TJclCompressionItem* first = archive.ItemCount() ? &archive.Items(0) : nullptr;
  const TJclCompressionItem* remembered = nullptr;
  // The report counts and lists the files that were asked for; folders are made along the way.
  for (const TJclCompressionItem* item : SortedItems()) {
    if (!item->Selected) continue;
    if (item->Directory()) {
      if (!remembered && item->OperationSuccess != OS::osNoOperation) remembered = item;
      continue;
    }
    ++report.total;
    rows->Add(static_cast<uint32_t>(item - first), item->OperationSuccess);
    if (item->OperationSuccess == OS::osOK) {
      ++report.succeeded;
      if (!remembered) remembered = item;
    } else if (engine::IsFailure(item->OperationSuccess)) {
      ++report.failed;
    }
  }
  if (remembered) report.selectFile = ExtractedPath(*remembered);
  report.rowSource = std::move(rows);
  report.notice = ExtractionNotice(archive);
  report.summary = _T("결과") + " : " + _T("전체") + " " + std::to_string(report.total) + " (" + _T("성공") + " " +
                   std::to_string(report.succeeded) + " / " + _T("실패") + " " + std::to_string(report.failed) + ")";
  return report;
}

void Tzip_dm::ExtractQuietlyTo(const std::filesystem::path& folder, const std::string& password) {
  if (!FArchive) return;
  FArchive->Password = password;
  if (!EnsureWorkFolder(folder)) return;
  const std::string dest = WithTrailingSlash(folder.string());
  ExtractSelected(dest, true);
  RetryRejectedPassword([this, &dest] {
    try {
      FArchive->ExtractSelected(dest, true);
    } catch (...) {
    }
  });
  ForgetPasswordAfterFailure();
}

void Tzip_dm::Extract_Temp(const std::string& APassword) {
  // Opening an entry is the person's own request: a working folder that may not be used (a
  // link, another user's folder, one open to others) is said, not passed over in silence.
  if (FArchive && !EnsureWorkFolder(OpenTempFolder())) {
    ui_.ShowError(_T("작업 폴더를 사용할 수 없습니다. 링크이거나, 다른 사용자의 폴더이거나, 다른 사용자가 들어갈 수 있는 폴더입니다.") +
                  "\n" + OpenTempFolder().parent_path().string());
    return;
  }
  ExtractQuietlyTo(OpenTempFolder(), APassword);
}

void Tzip_dm::Extract_img(const std::string& APassword) { ExtractQuietlyTo(PreviewFolder(), APassword); }

bool Tzip_dm::TestArchive() {
  if (!FArchive) return false;
  for (size_t i = 0; i < FArchive->ItemCount(); ++i) {
    FArchive->Items(i).Selected = true;
    FArchive->Items(i).OperationSuccess = OS::osNoOperation;
  }
  if (FArchive->Password.empty() && HasEncryptedItem()) {
    std::string typed;
    if (ui_.AskPassword(typed)) FArchive->Password = typed;
  }
  FArchive->OnPassword = [this](std::string& pw) { return ui_.AskPassword(pw) && !pw.empty(); };
  FArchive->CancelCurrentOperation = false;
  bool completed = true;
  const auto test = [this, &completed] {
    try {
      FArchive->TestSelected();
    } catch (const engine::EJclCompressionAbort&) {
      completed = false;
    } catch (...) {
    }
  };
  test();
  RetryRejectedPassword(test);
  ForgetPasswordAfterFailure();
  if (!completed) return false;
  for (size_t i = 0; i < FArchive->ItemCount(); ++i) {
    if (engine::IsFailure(FArchive->Items(i).OperationSuccess)) return false;
  }
  return true;
}

std::string Tzip_dm::GetSmartPath(const std::string&) const {
  if (!FArchive || FArchive->VolumeCount() == 0) return {};
  // The folder of the file the person opened: for x.tar.gz the compressed file's, not the
  // session's private folder that its tar was unpacked into. The name comes from the file
  // the entries were read from (x.tar gives "x").
  const std::string folder = WithTrailingSlash(std::filesystem::path(GetArchiveName()).parent_path().string());
  const std::string name = ArchiveFolderName(FArchive->Volumes(0).FileName);
  // The archive's own root folder entry ("." of "tar cf x.tar .") is no top-level name.
  size_t firstNamed = 0;
  while (firstNamed < FArchive->ItemCount() && FArchive->Items(firstNamed).RootEntry) ++firstNamed;
  if (firstNamed == FArchive->ItemCount()) return folder;
  std::string top = FArchive->Items(firstNamed).PackedName.str();
  if (const size_t slash = top.find('/'); slash != std::string::npos) top.resize(slash);
  for (size_t i = firstNamed + 1; i < FArchive->ItemCount(); ++i) {
    if (FArchive->Items(i).RootEntry) continue;
    if (FArchive->Items(i).PackedName.rfind(top, 0) != 0) return folder + name;
  }
  return folder;
}

}  // namespace velmor::app
