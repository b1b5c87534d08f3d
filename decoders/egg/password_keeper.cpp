/*
 * Finds a decryptor for an encrypted entry by trying passwords, each in one or two byte forms. The
 * password that last opened an entry goes first, then answers from the ask callback, up to three
 * per entry. TryPassword picks the cipher and lets its Open judge the password, and
 * PasswordEncodings supplies the UTF-8 form plus CP949 for non-ASCII text. A password that works
 * is remembered for later entries until Forget clears it.
 */
#include "password_keeper.h"

#include <iconv.h>

#include <algorithm>

#include "common/text_utf.h"
#include "egg_aes.h"
#include "zip_crypto.h"

namespace velmor::egg {

namespace {

constexpr int kMaxQuestionsPerEntry = 3;

// Converts UTF-8 to CP949 with iconv. The answer is nullopt when the converter cannot be opened, a
// character fails, or input is left unconverted. The input is copied because iconv needs a
// non-const input pointer.
std::optional<std::string> ToCp949(const std::string& utf8) {
  iconv_t cd = iconv_open("CP949", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string input = utf8;
  std::string out(input.size() * 2 + 4, '\0');
  char* in = input.data();
  size_t inLeft = input.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

std::vector<std::string> PasswordEncodings(const std::u16string& password) {
  std::vector<std::string> forms{common::Utf16ToUtf8(password)};
  const bool ascii = std::all_of(password.begin(), password.end(), [](char16_t c) { return c < 0x80; });
  if (!ascii) {
    // ASCII text would give the same bytes in both encodings, so CP949 is only produced for other
    // text, and only kept when its bytes differ from UTF-8.
    if (auto legacy = ToCp949(forms.front()); legacy && *legacy != forms.front()) forms.push_back(*legacy);
  }
  return forms;
}

std::unique_ptr<StreamDecryptor> TryPassword(const Encryption& enc, const std::string& password) {
  switch (enc.cipher) {
    case Cipher::ZipCrypto:
      return ZipCryptoDecryptor::Open(password, enc.header, enc.zipCheckByte);
    case Cipher::Aes128:
    case Cipher::Aes256:
      return EggAesDecryptor::Open(password, enc.cipher == Cipher::Aes128 ? 128 : 256, enc.header,
                                   enc.aesVerifier, enc.aesAuthCode);
    case Cipher::None:
    case Cipher::Unsupported:
      break;
  }
  return nullptr;
}

std::unique_ptr<StreamDecryptor> PasswordKeeper::Unlock(const ArchiveEntry& entry, uint32_t entryIndex) {
  std::vector<std::u16string> tried;
  const auto attempt = [&](const std::u16string& password) -> std::unique_ptr<StreamDecryptor> {
    tried.push_back(password);
    for (const std::string& form : PasswordEncodings(password)) {
      if (auto decryptor = TryPassword(entry.encryption, form)) {
        remembered_ = password;
        return decryptor;
      }
    }
    return nullptr;
  };

  if (remembered_) {
    if (auto decryptor = attempt(*remembered_)) return decryptor;
  }
  for (int question = 0; question < kMaxQuestionsPerEntry; ++question) {
    // Without a callback every encrypted entry that the remembered password cannot open is
    // skipped.
    PasswordAnswer answer = ask_ ? ask_(entryIndex) : PasswordAnswer{Outcome::Skip, {}};
    if (answer.outcome == Outcome::Cancel) throw DecodeError(Outcome::Cancel, "cancelled");
    if (answer.outcome != Outcome::Success) throw DecodeError(Outcome::Skip, "no password given");
    // An answer equal to any password already tried, including the remembered one, stops the
    // asking at once with WrongPassword instead of using up the remaining questions.
    if (std::find(tried.begin(), tried.end(), answer.password) != tried.end()) break;
    if (auto decryptor = attempt(answer.password)) return decryptor;
  }
  throw DecodeError(Outcome::WrongPassword, "wrong password");
}

}  // namespace velmor::egg
