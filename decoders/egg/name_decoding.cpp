#include "name_decoding.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "common/text_utf.h"

namespace velmor::egg {

namespace {

constexpr unsigned kCodePageUtf8 = 65001;
constexpr unsigned kCodePageKorean = 949;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class IconvHandle {
 public:
  explicit IconvHandle(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
  ~IconvHandle() {
    if (valid()) iconv_close(cd_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts with iconv; an undecodable byte becomes U+FFFD and decoding goes on after it.
std::string ConvertWith(IconvHandle& handle, std::string_view bytes) {
  std::string out;
  std::string input(bytes);
  char* in = input.data();
  size_t inLeft = input.size();
  char chunk[256];
  while (inLeft > 0) {
    char* outPtr = chunk;
    size_t outLeft = sizeof(chunk);
    const size_t rc = iconv(handle.get(), &in, &inLeft, &outPtr, &outLeft);
    const int error = errno;
    out.append(chunk, static_cast<size_t>(outPtr - chunk));
    if (rc != static_cast<size_t>(-1) || error == E2BIG) continue;
    // EILSEQ or EINVAL (a sequence cut at the end): replace one byte and resynchronise.
    out.append(kReplacement);
    if (inLeft == 0) break;
    ++in;
    --inLeft;
    iconv(handle.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// Valid UTF-8 from arbitrary bytes: well-formed sequences kept, each bad byte replaced.
std::string SanitizeUtf8(std::string_view bytes) {
  if (common::IsValidUtf8(bytes)) return std::string(bytes);
  return common::Utf16ToUtf8(common::Utf8ToUtf16(bytes));
}

}  // namespace

std::string DecodeStoredText(std::string_view bytes, unsigned codePage) {
  if (codePage == kCodePageUtf8) return SanitizeUtf8(bytes);
  if (codePage == 0) {
    if (common::IsValidUtf8(bytes)) return std::string(bytes);
    codePage = kCodePageKorean;
  }
  IconvHandle handle("CP" + std::to_string(codePage));
  if (!handle.valid()) return DecodeStoredText(bytes, 0);
  return SanitizeUtf8(ConvertWith(handle, bytes));
}

bool NormalizeStoredPath(std::string* path) {
  for (char& c : *path) {
    if (c == '\\') c = '/';
  }
  bool trailing = false;
  while (!path->empty() && path->back() == '/') {
    path->pop_back();
    trailing = true;
  }
  return trailing;
}

}  // namespace velmor::egg
