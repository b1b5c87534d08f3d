#include "engine/code_page_guess.h"

#include <array>
#include <cerrno>
#include <cstdint>

#include <iconv.h>

#include "common/text_utf.h"

namespace velmor::engine {
namespace {

enum class Page { Cp949, Cp932, Gbk, Big5, Cp866 };

struct Candidate {
  Page page;
  const char* iconvName;
};

// In order of preference on a tie.
constexpr std::array<Candidate, 5> kCandidates = {{
    {Page::Cp949, "CP949"},
    {Page::Cp932, "CP932"},
    {Page::Gbk, "GBK"},
    {Page::Big5, "BIG5"},
    {Page::Cp866, "CP866"},
}};

// Names after this many with non-ASCII bytes are decoded with the page chosen from the first
// ones, without being looked at: enough evidence, and the guess stays fast for huge archives.
constexpr size_t kNamesExamined = 4096;

bool IsHanzi(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Evidence per byte that a character decoded with `page` is what the page is for: 2 for the
// page's own script, 1 for a weaker sign (a character from the page's rarely used extension,
// CP932's kanji, CP866's Cyrillic), 0 otherwise.
int Weight(Page page, char32_t c, std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const bool highTrail = bytes.size() == 2 && static_cast<unsigned char>(bytes[1]) >= 0xA1;
  switch (page) {
    case Page::Cp949:
      // KS X 1001's 2350 syllables have both bytes from 0xA1; the other 8822 (lead 0x81 to
      // 0xC6 with a low trail byte) are the extension.
      if (c >= 0xAC00 && c <= 0xD7A3) return lead >= 0xA1 && highTrail ? 2 : 1;
      return 0;
    case Page::Cp932:
      if (c >= 0x3040 && c <= 0x30FF) return 2;
      // Half-width katakana, and kanji: Japanese names are mostly kanji, which a Chinese page
      // would otherwise claim as its own.
      if ((c >= 0xFF66 && c <= 0xFF9F) || IsHanzi(c)) return 1;
      return 0;
    case Page::Gbk:
      // GB2312 is the part with both bytes from 0xA1.
      if (IsHanzi(c)) return lead >= 0xA1 && highTrail ? 2 : 1;
      return 0;
    case Page::Big5:
      // The frequently used hanzi are 0xA440 to 0xC67E.
      if (IsHanzi(c)) return lead <= 0xC6 ? 2 : 1;
      return 0;
    case Page::Cp866:
      // A single-byte page decodes any bytes, so what it makes of them is weaker evidence
      // than a multi-byte page whose byte structure held: half weight. Bytes of Japanese or
      // Chinese names read as CP866 are mostly Cyrillic letters too.
      return c >= 0x0400 && c <= 0x04FF ? 1 : 0;
  }
  return 0;
}

class Decoder {
 public:
  explicit Decoder(const char* from) : cd_(iconv_open("UTF-32LE", from)) {}
  ~Decoder() {
    if (ok()) iconv_close(cd_);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The name's score under `page`; -1 when a byte sequence is not valid in the page or
  // decodes to a control or private-use character.
  long Score(Page page, std::string_view name) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string in(name);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    long score = 0;
    while (inLeft > 0) {
      unsigned char out[4];
      char* outPtr = reinterpret_cast<char*>(out);
      size_t outLeft = sizeof out;
      const char* start = inPtr;
      // Room for one character: the call converts exactly one and stops.
      const size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return -1;
      if (outLeft != 0) return -1;  // consumed input without producing a character
      const char32_t c = static_cast<char32_t>(out[0]) | static_cast<char32_t>(out[1]) << 8 |
                         static_cast<char32_t>(out[2]) << 16 | static_cast<char32_t>(out[3]) << 24;
      const std::string_view bytes(start, static_cast<size_t>(inPtr - start));
      if (bytes.empty()) return -1;
      if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF)) {
        if (!(bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x80)) return -1;
      }
      score += static_cast<long>(Weight(page, c, bytes) * bytes.size());
    }
    return score;
  }

 private:
  iconv_t cd_;
};

bool HasHighByte(std::string_view s) {
  for (char ch : s) {
    if (static_cast<unsigned char>(ch) >= 0x80) return true;
  }
  return false;
}

}  // namespace

bool NamesAreUtf8(const std::vector<std::string>& rawNames) {
  for (const auto& name : rawNames) {
    if (!common::IsValidUtf8(name)) return false;
    // C1 controls are U+0080..U+009F: the two bytes C2 80 .. C2 9F.
    for (size_t i = 0; i + 1 < name.size(); ++i) {
      if (static_cast<unsigned char>(name[i]) == 0xC2 && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
    }
  }
  return true;
}

std::string GuessCodePage(const std::vector<std::string>& rawNames) {
  std::vector<std::string_view> examined;
  for (const auto& name : rawNames) {
    if (examined.size() >= kNamesExamined) break;
    if (HasHighByte(name)) examined.emplace_back(name);
  }
  if (examined.empty()) return {};
  const char* best = nullptr;
  long bestScore = 0;
  for (const Candidate& candidate : kCandidates) {
    Decoder decoder(candidate.iconvName);
    if (!decoder.ok()) continue;
    long total = 0;
    for (std::string_view name : examined) {
      const long score = decoder.Score(candidate.page, name);
      if (score < 0) {
        total = -1;
        break;
      }
      total += score;
    }
    if (total > bestScore) {
      bestScore = total;
      best = candidate.iconvName;
    }
  }
  return best ? best : std::string();
}

}  // namespace velmor::engine
