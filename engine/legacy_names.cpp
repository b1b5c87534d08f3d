#include "engine/legacy_names.h"

#include <cerrno>
#include <clocale>
#include <cstring>

#include <iconv.h>
#include <langinfo.h>

#include "common/text_utf.h"

namespace velmor::engine {

std::optional<std::string> RecoverNameBytes(std::wstring_view name, bool bytesAsCodePoints) {
  std::string bytes;
  bytes.reserve(name.size());
  for (wchar_t w : name) {
    const auto c = static_cast<uint32_t>(w);
    if (bytesAsCodePoints) {
      if (c > 0xFF) return std::nullopt;
      bytes += static_cast<char>(static_cast<unsigned char>(c));
    } else if (c >= 0xEF80 && c <= 0xEFFF) {
      bytes += static_cast<char>(c - 0xEF00);
    } else {
      bytes += common::WideToUtf8(std::wstring_view(&w, 1));
    }
  }
  return bytes;
}

std::string ChooseCodePage(const std::vector<std::string>& rawNames, const NameDecoding& decoding) {
  if (decoding.codePage != "auto" && !decoding.codePage.empty()) return decoding.codePage;
  bool allUtf8 = true;
  for (const auto& n : rawNames) {
    if (!common::IsValidUtf8(n)) {
      allUtf8 = false;
      break;
    }
  }
  if (allUtf8) return "UTF-8";
  if (decoding.koreanInterface) return "CP949";
  const char* codeset = nl_langinfo(CODESET);
  if (codeset && *codeset && std::strcmp(codeset, "UTF-8") != 0 && std::strcmp(codeset, "ANSI_X3.4-1968") != 0) {
    return codeset;
  }
  // The locale is UTF-8 (or plain C) and the names are not: ZIP's historical code page.
  return "CP437";
}

std::string DecodeCodePage(std::string_view bytes, const std::string& codePage) {
  if (codePage == "UTF-8") return common::WideToUtf8(common::Utf8ToWide(bytes));
  iconv_t cd = iconv_open("UTF-8", codePage.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return common::WideToUtf8(common::Utf8ToWide(bytes));
  std::string out;
  out.reserve(bytes.size() * 2);
  std::string in(bytes);
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char buf[512];
  while (inLeft > 0) {
    char* outPtr = buf;
    size_t outLeft = sizeof buf;
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf, static_cast<size_t>(outPtr - buf));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // An invalid or incomplete sequence: one replacement character, skip one byte.
      out += "\xEF\xBF\xBD";
      ++inPtr;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

const std::vector<std::string>& KnownCodePages() {
  static const std::vector<std::string> pages = {"auto", "CP949", "CP932", "GBK", "BIG5", "CP866", "CP437", "UTF-8"};
  return pages;
}

}  // namespace velmor::engine
