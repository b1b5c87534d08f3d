/*
 * Answers each question of the session from the queues the test fills, taking the front answer off
 * once and noting the question or a count; an empty queue gives the refusing answer: no password,
 * Skip for all, or no.
 */
#include "session/scripted_ui.h"

namespace velmor::test {

bool ScriptedUI::AskPassword(std::string& password) {
  ++passwordRequests;
  if (passwords.empty()) return false;
  auto answer = passwords.front();
  passwords.pop_front();
  // A nullopt in the queue is a cancel, and password is left untouched.
  if (!answer) return false;
  password = *answer;
  return true;
}

bool ScriptedUI::AskPasswordAgain(std::string& password) {
  ++passwordRetries;
  // AskPassword adds the request back, so passwordRequests counts first requests only and
  // passwordRetries the repeated ones.
  --passwordRequests;  // counted apart
  return AskPassword(password);
}

app::TOverwriteAnswer ScriptedUI::AskOverwrite(const std::string& existingFile, uint64_t, engine::FileTime) {
  overwriteQuestions.push_back(existingFile);
  if (overwriteAnswers.empty()) return {app::TOverwriteChoice::Skip, true};
  auto a = overwriteAnswers.front();
  overwriteAnswers.pop_front();
  return a;
}

std::vector<app::TReportRow> RowsOf(const app::TExtractReport& report) {
  std::vector<app::TReportRow> rows;
  for (size_t i = 0; i < report.RowCount(); ++i) rows.push_back(report.Row(i));
  return rows;
}

bool ScriptedUI::ShowReport(const app::TExtractReport& report) {
  reports.emplace_back(report);
  return reportOpensFolder;
}

bool ScriptedUI::AskContinue(const std::string& question) {
  continueQuestions.push_back(question);
  if (continueAnswers.empty()) return false;
  const bool answer = continueAnswers.front();
  continueAnswers.pop_front();
  return answer;
}

}  // namespace velmor::test
