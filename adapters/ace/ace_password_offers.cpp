/*
 * Offers the ACE decoder each password candidate at most once per entry, and zeroes every stored
 * copy before releasing it. The tried list is seeded with the password the decoder already holds,
 * so that one is never offered again. Next records each offer as the new held password, and
 * StartEntry carries it into the next entry's tried list.
 */
#include "adapters/ace/ace_password_offers.h"

#include <algorithm>

namespace velmor::adapters {

namespace {
void Wipe(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}
}  // namespace

AcePasswordOffers::AcePasswordOffers(std::function<std::string()> archivePassword, std::string fallback,
                                     std::string startsWith)
    : archivePassword_(std::move(archivePassword)), fallback_(std::move(fallback)), decoderHolds_(std::move(startsWith)) {
  StartEntry();
}

AcePasswordOffers::~AcePasswordOffers() {
  Wipe(fallback_);
  Wipe(decoderHolds_);
  for (auto& p : triedThisEntry_) Wipe(p);
}

void AcePasswordOffers::StartEntry() {
  for (auto& p : triedThisEntry_) Wipe(p);
  triedThisEntry_.clear();
  triedThisEntry_.push_back(decoderHolds_);
}

std::optional<std::string> AcePasswordOffers::Next() {
  // Empty candidates count as tried, so an empty password is never offered.
  const auto untried = [this](const std::string& candidate) {
    return !candidate.empty() &&
           std::find(triedThisEntry_.begin(), triedThisEntry_.end(), candidate) == triedThisEntry_.end();
  };
  std::string own = archivePassword_ ? archivePassword_() : std::string();
  // Example: held "abc", archive "abc", fallback "xyz". The first Next skips "abc" and offers
  // "xyz"; the second returns nullopt.
  for (const std::string* candidate : {&own, &fallback_}) {
    if (!untried(*candidate)) continue;
    triedThisEntry_.push_back(*candidate);
    decoderHolds_ = *candidate;
    std::string offer = *candidate;
    Wipe(own);
    return offer;
  }
  Wipe(own);
  return std::nullopt;
}

}  // namespace velmor::adapters
