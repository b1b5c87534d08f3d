#pragma once
// What the main window does with files dropped on it or pasted into it: open the one archive
// dropped, make a new archive of everything dropped, or add it to the shown archive, asking
// only when there is a choice.
#include <functional>
#include <string>
#include <vector>

namespace velmor::app {

// The choices, numbered as the question's modal results.
enum class TDropChoice : int { Nothing = 0, Open = 100, New = 101, Add = 102 };

struct TDropDecision {
  // Ask: the question is shown with these choices offered ("새로 압축하기" always is).
  bool Ask = false;
  bool OfferOpen = false;
  bool OfferAdd = false;
  // Without a question: what to do.
  TDropChoice Choice = TDropChoice::Nothing;
};

struct TDropState {
  bool archiveShown = false;     // FOpen
  bool archiveUpdatable = false; // FCanEdit
  std::string archiveName;       // the shown archive's file name
};

// paths: the dropped paths in order. isArchiveFile: true for an existing file that the
// session can open as an archive. Open is offered only for one such file other than the shown
// archive; Add only while an updatable archive is shown. One archive dropped with none shown
// opens at once; with neither open nor add offered, a new archive is made without asking.
// Nothing for an empty drop.
TDropDecision DecideDrop(const std::vector<std::string>& paths, const TDropState& state,
                         const std::function<bool(const std::string&)>& isArchiveFile);

}  // namespace velmor::app
