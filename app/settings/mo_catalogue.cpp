/*
 * Parses a gettext .mo file into a map from each original text to its translated forms, plus the
 * plural rule from the catalogue's header entry. Load reads the whole file after a size check and
 * hands the bytes to Parse. Parse reads the header words through Words, which bounds-checks every
 * read, and builds the entries one index at a time. Find and FindPlural then look texts up, and
 * FindPlural picks a form with the rule or falls back to n != 1.
 */
#include "app/settings/mo_catalogue.h"

#include <fstream>
#include <iterator>

namespace velmor::settings {
namespace {

// This is the first word of every catalogue; Parse compares it read both ways to learn the file's
// byte order.
constexpr uint32_t kMagic = 0x950412de;
// 64 << 20 is 67,108,864 bytes; Load refuses a larger file before reading it.
constexpr uintmax_t kMaxFileSize = 64u << 20;

// Reads 32-bit words in the catalogue's byte order.
class Words {
 public:
  Words(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}
  // Offsets are 64-bit so that offset + 4 cannot wrap; an offset within the last three bytes, or
  // past them, gives nullopt.
  std::optional<uint32_t> At(uint64_t offset) const {
    if (offset + 4 > bytes_.size()) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
    // Swapped means big-endian: the bytes 12 34 56 78 read as 0x12345678 when swapped and as
    // 0x78563412 otherwise.
    return swapped_ ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                    : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  }
  // The string whose length and offset stand at table + 8 * index.
  std::optional<std::string_view> String(uint32_t table, uint32_t index) const {
    // Each table entry is 8 bytes, length then offset: index 2 of a table at 28 reads the words at
    // 44 and 48.
    const auto length = At(uint64_t{table} + 8ull * index);
    const auto offset = At(uint64_t{table} + 8ull * index + 4);
    if (!length || !offset || uint64_t{*offset} + *length > bytes_.size()) return std::nullopt;
    return bytes_.substr(*offset, *length);
  }

 private:
  std::string_view bytes_;
  bool swapped_;
};

// The parts of a string holding several separated by NUL (a plural's forms).
std::vector<std::string> SplitAtNul(std::string_view text) {
  // The result always has at least one part: "a" gives {"a"}, "" gives {""}, and "one\0many" gives
  // {"one", "many"}.
  std::vector<std::string> parts;
  while (true) {
    const size_t end = text.find('\0');
    parts.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::optional<MoCatalogue> MoCatalogue::Load(const std::filesystem::path& file) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec || size > kMaxFileSize) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(bytes);
}

std::optional<MoCatalogue> MoCatalogue::Parse(std::string_view bytes) {
  // The seven header words end at byte 28, so once this check passes the words at 8, 12 and 16
  // exist, which the unchecked dereferences below rely on.
  if (bytes.size() < 28) return std::nullopt;
  bool swapped = false;
  if (Words(bytes, false).At(0) != kMagic) {
    if (Words(bytes, true).At(0) != kMagic) return std::nullopt;
    swapped = true;
  }
  const Words words(bytes, swapped);
  const uint32_t count = *words.At(8);
  const uint32_t originals = *words.At(12);
  const uint32_t translations = *words.At(16);
  // Each entry takes 16 bytes of tables: a count the file cannot hold is refused at once.
  if (uint64_t{count} * 16 > bytes.size()) return std::nullopt;
  MoCatalogue catalogue;
  catalogue.entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const auto original = words.String(originals, i);
    const auto translation = words.String(translations, i);
    if (!original || !translation) return std::nullopt;
    // A text with a context ("context\x04text") is kept under that whole key.
    std::string_view msgid = original->substr(0, original->find('\0'));
    // The entry with an empty original is the catalogue's header. Only its Plural-Forms line is
    // used, and the entry itself is not stored, so Find("") gives null.
    if (msgid.empty()) {
      for (std::string_view line : SplitAtNul(*translation)) {
        size_t at = 0;
        while (at < line.size()) {
          const size_t end = line.find('\n', at);
          const std::string_view header = line.substr(at, end == std::string_view::npos ? end : end - at);
          // 13 is the length of "Plural-Forms:". A later Plural-Forms line replaces an earlier
          // one, and a line whose rule fails to parse resets the rule to none.
          if (header.starts_with("Plural-Forms:")) catalogue.plural_ = PluralRule::FromHeader(header.substr(13));
          if (end == std::string_view::npos) break;
          at = end + 1;
        }
      }
      continue;
    }
    // When an original appears more than once in the file, the last translation is kept.
    catalogue.entries_[std::string(msgid)] = Entry{SplitAtNul(*translation)};
  }
  return catalogue;
}

const std::string* MoCatalogue::Find(std::string_view msgid) const {
  const auto it = entries_.find(std::string(msgid));
  // forms always has at least one element, because SplitAtNul never returns an empty list, so
  // front() is safe.
  if (it == entries_.end() || it->second.forms.front().empty()) return nullptr;
  return &it->second.forms.front();
}

const std::string* MoCatalogue::FindPlural(std::string_view msgid, unsigned long n) const {
  const auto it = entries_.find(std::string(msgid));
  if (it == entries_.end()) return nullptr;
  const std::vector<std::string>& forms = it->second.forms;
  // Without a rule the catalogue is read as Germanic (n != 1), as gettext does.
  unsigned long form = plural_ ? plural_->FormFor(n) : (n != 1 ? 1 : 0);
  // A rule's index past the stored forms falls back to the last one: with two forms and a rule
  // giving 2, form 1 is returned.
  if (form >= forms.size()) form = forms.size() - 1;
  if (forms[form].empty()) return nullptr;
  return &forms[form];
}

}  // namespace velmor::settings
