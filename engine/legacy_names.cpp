/*
 * Turns the names 7z.so reports for unflagged ZIP entries back into their stored bytes, and then
 * into UTF-8. RecoverNameBytes undoes the library's byte mapping, ChooseCodePage picks one code
 * page for a whole archive from those bytes, and DecodeCodePage converts each name with iconv.
 */
#include "engine/legacy_names.h"

#include <cerrno>

#include <iconv.h>

#include "common/text_utf.h"
#include "engine/code_page_guess.h"

namespace velmor::engine {

std::optional<std::string> RecoverNameBytes(std::wstring_view name, bool bytesAsCodePoints) {
  std::string bytes;
  bytes.reserve(name.size());
  for (wchar_t w : name) {
    const auto c = static_cast<uint32_t>(w);
    if (bytesAsCodePoints) {
      // In this mode every byte arrived as one code point, so anything above U+00FF cannot have
      // come from a byte: U+00E9 gives byte 0xE9, and U+0100 gives nullopt.
      if (c > 0xFF) return std::nullopt;
      bytes += static_cast<char>(static_cast<unsigned char>(c));
    } else if (c >= 0xEF80 && c <= 0xEFFF) {
      // Only U+EF80..U+EFFF are escapes, which keeps bytes 0x80..0xFF: U+EFB0 minus 0xEF00 is byte
      // 0xB0.
      bytes += static_cast<char>(c - 0xEF00);
    } else {
      bytes += common::WideToUtf8(std::wstring_view(&w, 1));
    }
  }
  return bytes;
}

std::string ChooseCodePage(const std::vector<std::string>& rawNames, const NameDecoding& decoding) {
  // An explicit choice wins without looking at the names; an empty setting is treated like auto.
  if (decoding.codePage != "auto" && !decoding.codePage.empty()) return decoding.codePage;
  if (NamesAreUtf8(rawNames)) return "UTF-8";
  if (std::string guessed = GuessCodePage(rawNames); !guessed.empty()) return guessed;
  if (std::string own = LanguageCodePage(decoding.interfaceLanguage); !own.empty()) return own;
  // ZIP's historical code page.
  return "CP437";
}

std::string LanguageCodePage(std::string_view language) {
  const std::string upper = common::AsciiUpper(language);
  // Matches a whole language tag only: KO accepts "ko", "ko-KR" and "ko_KR" but not "kok".
  const auto is = [&upper](std::string_view prefix) {
    return upper.rfind(prefix, 0) == 0 && (upper.size() == prefix.size() || upper[prefix.size()] == '-' ||
                                           upper[prefix.size()] == '_');
  };
  if (is("KO")) return "CP949";
  if (is("JA")) return "CP932";
  if (is("ZH")) {
    // "zh-Hant-TW" upper-cased contains HANT and gives BIG5; "zh-CN" matches none of these and
    // gives GBK.
    for (std::string_view traditional : {"-TW", "_TW", "-HK", "_HK", "-MO", "_MO", "HANT"}) {
      if (upper.find(traditional) != std::string::npos) return "BIG5";
    }
    return "GBK";
  }
  if (is("RU") || is("UK") || is("BE") || is("BG")) return "CP866";
  return {};
}

std::string DecodeCodePage(std::string_view bytes, const std::string& codePage) {
  if (codePage == "UTF-8") return common::WideToUtf8(common::Utf8ToWide(bytes));
  iconv_t cd = iconv_open("UTF-8", codePage.c_str());
  // When iconv has no converter for the code page, the bytes are read as UTF-8 instead.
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
      // The 512-byte buffer filled up; its converted part was already appended above, so
      // conversion just resumes.
      if (errno == E2BIG) continue;
      // An invalid or incomplete sequence: one replacement character, skip one byte.
      out += "\xEF\xBF\xBD";
      ++inPtr;
      --inLeft;
      // Resets the converter's shift state so the byte after the skipped one starts a fresh
      // sequence.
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
