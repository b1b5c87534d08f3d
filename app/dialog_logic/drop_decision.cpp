#include "app/dialog_logic/drop_decision.h"

namespace velmor::app {

TDropDecision DecideDrop(const std::vector<std::string>& paths, const TDropState& state,
                         const std::function<bool(const std::string&)>& isArchiveFile) {
  TDropDecision decision;
  if (paths.empty()) return decision;
  decision.OfferOpen = true;
  // Adding is offered only where it can work: to an archive that is shown and updatable.
  decision.OfferAdd = state.archiveShown && state.archiveUpdatable;

  if (paths.size() == 1 && isArchiveFile(paths.front())) {
    if (!state.archiveShown) {
      decision.Choice = TDropChoice::Open;
      return decision;
    }
    if (paths.front() == state.archiveName) decision.OfferAdd = false;
  } else {
    decision.OfferOpen = false;
  }

  if (decision.OfferOpen || decision.OfferAdd) {
    decision.Ask = true;
  } else {
    decision.Choice = TDropChoice::New;
  }
  return decision;
}

}  // namespace velmor::app
