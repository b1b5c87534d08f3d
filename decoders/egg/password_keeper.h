#pragma once
// Passwords for encrypted entries: the one that worked last is tried first, then the
// caller is asked, a few times at most, until a password opens the entry or an answer
// repeats one already tried.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive_entry.h"
#include "decode_error.h"
#include "stream_decryptor.h"

namespace velmor::egg {

struct PasswordAnswer {
  Outcome outcome = Outcome::Success;  // Success: use password; Skip or Cancel otherwise
  std::u16string password;
};

class PasswordKeeper {
 public:
  using AskFunction = std::function<PasswordAnswer(uint32_t entryIndex)>;
  explicit PasswordKeeper(AskFunction ask) : ask_(std::move(ask)) {}

  // A decryptor keyed for the entry, positioned at the start of its data. Throws
  // DecodeError(WrongPassword), or Skip/Cancel as the caller answered.
  std::unique_ptr<StreamDecryptor> Unlock(const ArchiveEntry& entry, uint32_t entryIndex);

  void Forget() { remembered_.reset(); }

 private:
  AskFunction ask_;
  std::optional<std::u16string> remembered_;
};

// The byte forms a password is tried in: UTF-8, then CP949 when that differs.
std::vector<std::string> PasswordEncodings(const std::u16string& password);

// Keys the entry's cipher with one encoded password; nullptr when it does not fit.
std::unique_ptr<StreamDecryptor> TryPassword(const Encryption& encryption, const std::string& password);

}  // namespace velmor::egg
