#pragma once
// A TSessionUI that answers from a script and records what it was asked.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/session/session_ui.h"

namespace velmor::test {

// Every row of a report, made at once.
std::vector<app::TReportRow> RowsOf(const app::TExtractReport& report);

// A report as it was shown: its rows are made when it is shown, while the archive they come
// from is open.
struct ShownReport : app::TExtractReport {
  explicit ShownReport(const app::TExtractReport& report) : app::TExtractReport(report), rows(RowsOf(report)) {}
  std::vector<app::TReportRow> rows;
};

class ScriptedUI : public app::TSessionUI {
 public:
  // Each password request, first or repeated after a wrong one, takes the next answer;
  // nullopt (or none left) means the person cancels.
  std::deque<std::optional<std::string>> passwords;
  int passwordRequests = 0;
  int passwordRetries = 0;  // requests that said the password before was wrong

  bool AskPassword(std::string& password) override;
  bool AskPasswordAgain(std::string& password) override;

  // Each duplicate question takes the next answer (Skip when none is left).
  std::deque<app::TOverwriteAnswer> overwriteAnswers;
  std::vector<std::string> overwriteQuestions;
  app::TOverwriteAnswer AskOverwrite(const std::string& existingFile, uint64_t entrySize,
                                     engine::FileTime entryTime) override;

  // The reports shown; ShowReport answers with reportOpensFolder.
  std::vector<ShownReport> reports;
  bool reportOpensFolder = false;
  std::vector<std::string> shownInFolder;
  bool ShowReport(const app::TExtractReport& report) override;
  void ShowInFolder(const std::string& path) override { shownInFolder.push_back(path); }

  std::vector<std::string> errors;
  void ShowError(const std::string& message) override { errors.push_back(message); }
  // Each "go on?" question takes the next answer (no when none is left).
  std::deque<bool> continueAnswers;
  std::vector<std::string> continueQuestions;
  bool AskContinue(const std::string& question) override;

  int mainWindowDisabled = 0;
  void SetMainWindowEnabled(bool enabled) override { mainWindowDisabled += enabled ? -1 : 1; }
};

}  // namespace velmor::test
