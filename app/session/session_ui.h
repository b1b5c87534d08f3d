#pragma once
// What the session needs from whoever shows things to the person and answers questions.
// The program answers with its Qt windows, the command line with terminal prompts, and tests
// with scripted answers, so every rule of the session is tested without a window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/session/report_rows.h"
#include "engine/compression_item.h"

namespace velmor::engine {
class TJclCompressionArchive;
}

namespace velmor::app {

// The answer to "a file with this name already exists".
enum class TOverwriteChoice : int { Overwrite = 0, Skip = 1, Rename = 2, Stop = 3 };

struct TOverwriteAnswer {
  TOverwriteChoice choice = TOverwriteChoice::Overwrite;
  bool applyToAll = true;  // the dialog's "apply to all files" box, ticked when it opens
};

// The report of an extraction (or a test). Its rows are made one at a time when shown.
struct TExtractReport {
  // The rows, in the order shown (archive or sorted order); null: none.
  std::shared_ptr<const TReportRows> rowSource;
  size_t RowCount() const { return rowSource ? rowSource->Count() : 0; }
  TReportRow Row(size_t i) const { return rowSource->Row(i); }
  int total = 0;      // the files asked for (folders not counted), each with a row
  int succeeded = 0;
  int failed = 0;
  std::string summary;     // "결과 : 전체 12 (성공 9 / 실패 1)", translated
  // Said above the summary when not empty: the archive is damaged (entries may be missing),
  // or the extraction stopped before its end and why. Translated; lines separated by "\n".
  std::string notice;
  std::string selectFile;  // what the folder opens with selected (empty: nothing)
  bool openFolder = false; // initial state of the open-folder choice
  // The rows name files on disk (an extraction), which a row opens in its folder; a test's
  // rows name entries inside the archive.
  bool rowsOnDisk = true;
};

// The progress window of one operation. The engine calls OnProgress on its own thread
// (the window thread for extraction, a worker for writing); the rest is called on the
// window thread.
class TProgressUI {
 public:
  virtual ~TProgressUI() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Show() = 0;
  // The archive being processed: Stop cancels it, the name line follows its current entry.
  virtual void SetArchive(engine::TJclCompressionArchive* archive) = 0;
  // Engine progress in bytes; holds the calling thread while paused.
  virtual void OnProgress(int64_t value, int64_t maxValue) = 0;
  // Shows a name in the name line (the listing phase of a write).
  virtual void ShowName(const std::string& name) = 0;
  // True once Stop was pressed or the window closed.
  virtual bool Cancelled() const = 0;
  // The full bar, shown for a moment at the end of a successful operation.
  virtual void ShowFinished() = 0;
};

class TSessionUI {
 public:
  virtual ~TSessionUI() = default;

  // Asks for a password. False when the person cancels; the text is then ignored.
  virtual bool AskPassword(std::string& password) = 0;

  // Asks again after the archive rejected the password given before, telling the person it
  // was wrong. False when the person cancels, and whenever there is no one to ask again (the
  // default), so that a rejected password never leads to asking without end.
  virtual bool AskPasswordAgain(std::string& password) {
    (void)password;
    return false;
  }

  // Lets pending window events run (repaints, button presses) during a long operation.
  virtual void ProcessEvents() {}

  // Asks what to do with an existing file the entry would replace. Without a person to ask
  // the existing file is kept.
  virtual TOverwriteAnswer AskOverwrite(const std::string& existingFile, uint64_t entrySize,
                                        engine::FileTime entryTime) {
    (void)existingFile;
    (void)entrySize;
    (void)entryTime;
    return {TOverwriteChoice::Skip, true};
  }

  // A progress window for one operation; null shows none.
  virtual std::unique_ptr<TProgressUI> CreateProgress() { return nullptr; }

  // Disables the main window while an operation runs, and enables it again.
  virtual void SetMainWindowEnabled(bool enabled) { (void)enabled; }

  // Shows the extraction report modally; returns the open-folder choice as it stands when
  // the report closes.
  virtual bool ShowReport(const TExtractReport& report) {
    (void)report;
    return false;
  }

  // Opens the file manager at a file's folder with the file selected.
  virtual void ShowInFolder(const std::string& path) { (void)path; }

  // Tells the person that an operation failed and why (a write that did not happen).
  virtual void ShowError(const std::string& message) { (void)message; }

  // Asks whether to go on with an operation despite a risk the question describes (too little
  // free space, an extraction that writes far more than the archive holds). Without a person
  // to ask the answer is no.
  virtual bool AskContinue(const std::string& question) {
    (void)question;
    return false;
  }
};

}  // namespace velmor::app
