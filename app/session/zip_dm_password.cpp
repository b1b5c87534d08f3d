// The session's handling of a password the archive rejected during extraction: the person is
// told it was wrong and asked again, the entries that failed for it are run again with the new
// one, and a password that failed is never kept for the next attempt.
#include <algorithm>

#include "app/session/zip_dm_unit.h"

namespace velmor::app {

using OS = engine::TJclCompressionOperationSuccess;

namespace {

// Overwrites a password before letting it go.
void Wipe(std::string& password) {
  std::fill(password.begin(), password.end(), '\0');
  password.clear();
}

}  // namespace

void Tzip_dm::RetryRejectedPassword(const std::function<void()>& runSelected) {
  if (!FArchive) return;
  TJclCompressionArchive& archive = *FArchive;
  for (;;) {
    std::vector<size_t> rejected;
    for (size_t i = 0; i < archive.ItemCount(); ++i) {
      const TJclCompressionItem& item = archive.Items(i);
      if (item.Selected && item.OperationSuccess == OS::osWrongPassword) rejected.push_back(i);
    }
    if (rejected.empty() || archive.CancelCurrentOperation) return;
    Wipe(archive.Password);
    std::string typed;
    if (!ui_.AskPasswordAgain(typed) || typed.empty()) return;
    archive.Password = std::move(typed);

    // Only the rejected entries run again; the others keep their outcomes, and every entry
    // its selection, so that the report covers the whole extraction.
    std::vector<bool> wasSelected(archive.ItemCount());
    for (size_t i = 0; i < archive.ItemCount(); ++i) {
      wasSelected[i] = archive.Items(i).Selected;
      archive.Items(i).Selected = false;
    }
    for (const size_t i : rejected) {
      TJclCompressionItem& item = archive.Items(i);
      item.Selected = true;
      item.OperationSuccess = OS::osNoOperation;
    }
    runSelected();
    for (size_t i = 0; i < archive.ItemCount(); ++i) archive.Items(i).Selected = wasSelected[i];
  }
}

void Tzip_dm::ForgetPasswordAfterFailure() {
  if (!FArchive) return;
  for (size_t i = 0; i < FArchive->ItemCount(); ++i) {
    const TJclCompressionItem& item = FArchive->Items(i);
    if (item.Selected && item.OperationSuccess != OS::osNoOperation && item.OperationSuccess != OS::osOK &&
        item.OperationSuccess != OS::osSkip) {
      Wipe(FArchive->Password);
      return;
    }
  }
}

}  // namespace velmor::app
