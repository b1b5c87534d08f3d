/*
 * Loads the menu's translations. ParseMoCatalogue turns .mo bytes into a message map.
 * MenuCatalogue::Load looks in the locale folder and then among the embedded catalogues.
 * SetLanguage takes the code from its argument or the environment and falls back to en-US. T then
 * looks messages up.
 */
#include "shellext/menu_catalogue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/settings/ini_file.h"
#include "common/platform_folders.h"
#include "common/text_utf.h"
#include "shellext/embedded_catalogues.h"

namespace velmor::shell {
namespace {

constexpr uint32_t kMoMagic = 0x950412DE;
// The same magic read in the other byte order; it makes the parser swap every word.
constexpr uint32_t kMoMagicSwapped = 0xDE120495;
// Locale files larger than 1 MiB are ignored by ReadSmallFile.
constexpr size_t kMaxCatalogueBytes = 1u << 20;

uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

std::string NormalCode(std::string_view value) {
  std::string code(value);
  for (char& c : code) {
    if (c == '_') c = '-';
  }
  return code;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxCatalogueBytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::optional<std::map<std::string, std::string, std::less<>>> ParseMoCatalogue(std::string_view bytes) {
  auto word = [&bytes](size_t at, bool swap, uint32_t* out) {
    // The check subtracts instead of adding, so a huge at cannot wrap around.
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    *out = swap ? Swap32(v) : v;
    return true;
  };
  uint32_t magic = 0;
  if (!word(0, false, &magic)) return std::nullopt;
  if (magic != kMoMagic && magic != kMoMagicSwapped) return std::nullopt;
  const bool swap = magic == kMoMagicSwapped;
  uint32_t count = 0, originals = 0, translations = 0;
  // Offsets 8, 12 and 16 hold the message count and the offsets of the original and translated
  // string tables.
  if (!word(8, swap, &count) || !word(12, swap, &originals) || !word(16, swap, &translations)) return std::nullopt;
  // Each entry needs at least 16 bytes of table space, so a larger count cannot be genuine; this
  // also bounds the loop.
  if (count > bytes.size() / 16) return std::nullopt;
  auto text = [&](uint32_t table, uint32_t i, std::string_view* out) {
    uint32_t length = 0, offset = 0;
    // Table entries are 8 bytes, length then offset. 64-bit arithmetic keeps table + 8 * i from
    // wrapping.
    const uint64_t at = static_cast<uint64_t>(table) + 8ull * i;
    if (at + 8 > bytes.size()) return false;
    if (!word(static_cast<size_t>(at), swap, &length) || !word(static_cast<size_t>(at) + 4, swap, &offset)) return false;
    if (static_cast<uint64_t>(offset) + length > bytes.size()) return false;
    *out = bytes.substr(offset, length);
    return true;
  };
  std::map<std::string, std::string, std::less<>> messages;
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view id, translated;
    if (!text(originals, i, &id) || !text(translations, i, &translated)) return std::nullopt;
    if (id.empty()) continue;  // the header
    // Plural entries hold "singular\0plural"; the menu has none, the singular is kept.
    const size_t nul = id.find('\0');
    if (nul != std::string_view::npos) id = id.substr(0, nul);
    const size_t tnul = translated.find('\0');
    if (tnul != std::string_view::npos) translated = translated.substr(0, tnul);
    // emplace keeps the first translation of a duplicated id.
    messages.emplace(std::string(id), std::string(translated));
  }
  return messages;
}

std::string SystemLanguageCode() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string value(v);
    // Encoding and modifier are cut, so de_DE.UTF-8@euro gives de_DE and then de-DE.
    value = value.substr(0, value.find_first_of(".@"));
    // C and POSIX mean no language and end the search instead of trying the next variable.
    if (value == "C" || value == "POSIX") return {};
    return NormalCode(value);
  }
  return {};
}

MenuCatalogue::MenuCatalogue(std::filesystem::path localeFolder) : localeFolder_(std::move(localeFolder)) {}

bool MenuCatalogue::Load(const std::string& code) {
  messages_.clear();
  if (code.empty()) return false;
  std::string underscored = code;
  for (char& c : underscored) {
    if (c == '-') c = '_';
  }
  const std::string file = std::string(kMenuDomain) + ".mo";
  // Tries the full code, then its first two characters: pt-BR looks in pt_BR, then pt.
  for (const std::string& folder : {underscored, underscored.substr(0, 2)}) {
    if (folder.empty()) continue;
    if (auto bytes = ReadSmallFile(localeFolder_ / folder / "LC_MESSAGES" / file)) {
      if (auto parsed = ParseMoCatalogue(*bytes)) {
        messages_ = std::move(*parsed);
        return true;
      }
    }
  }
  // Embedded names are matched against the upper-cased underscored code, so en-us becomes EN_US.
  const std::string upper = common::AsciiUpper(underscored);
  for (const EmbeddedCatalogue& embedded : EmbeddedCatalogues()) {
    if (upper == embedded.name) {
      if (auto parsed = ParseMoCatalogue(embedded.bytes)) {
        messages_ = std::move(*parsed);
        return true;
      }
    }
  }
  return false;
}

void MenuCatalogue::SetLanguage(std::string_view value) {
  language_ = NormalCode(value.empty() ? std::string_view(SystemLanguageCode()) : value);
  Load(language_);
  // A catalogue lacking the "Velmor" message counts as unusable. ko-KR keeps its language even
  // then; any other language switches to en-US.
  if (!messages_.contains(std::string_view("Velmor")) && language_ != "ko-KR") {
    language_ = "en-US";
    Load(language_);
  }
}

std::string MenuCatalogue::T(std::string_view msgid) const {
  const auto it = messages_.find(msgid);
  // A missing or empty translation falls back to the msgid itself.
  return it == messages_.end() || it->second.empty() ? std::string(msgid) : it->second;
}

std::string ConfiguredLanguage() {
  try {
    // Any failure reading the settings file yields an empty code, which SetLanguage treats as the
    // system language.
    const settings::IniFile ini(common::AppDataDir() / "Kestrune" / "Velmor" / "Velmor.ini");
    return ini.ReadString("config", "language", "");
  } catch (...) {
    return {};
  }
}

}  // namespace velmor::shell
