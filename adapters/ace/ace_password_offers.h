#pragma once
// What the ACE adapter answers when the decoder asks for a password (an encrypted entry whose
// password is missing or gave a CRC error). Candidates, in order: the archive object's
// password (asked for through its OnPassword when it is empty), then the configured fallback
// password. Each is offered at most once per entry, and never the one the decoder holds
// already, so a wrong password ends the entry instead of being tried again and again.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmor::adapters {

class AcePasswordOffers {
 public:
  // archivePassword yields the archive object's password, asking for it when it has none
  // ("" when none is given). startsWith is what the decoder was handed with the call.
  AcePasswordOffers(std::function<std::string()> archivePassword, std::string fallback, std::string startsWith);
  ~AcePasswordOffers();
  AcePasswordOffers(const AcePasswordOffers&) = delete;
  AcePasswordOffers& operator=(const AcePasswordOffers&) = delete;

  // The decoder moves on to the next entry, keeping the password it holds.
  void StartEntry();
  // The next password to offer for the current entry; nullopt when every candidate was tried.
  std::optional<std::string> Next();

 private:
  std::function<std::string()> archivePassword_;
  std::string fallback_;
  std::string decoderHolds_;
  std::vector<std::string> triedThisEntry_;
};

}  // namespace velmor::adapters
