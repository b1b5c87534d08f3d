#pragma once
// A gettext catalogue (.mo file) held in memory: the translation of each text, the forms of
// texts with plurals, and the catalogue's plural rule.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/settings/plural_rule.h"

namespace velmor::settings {

class MoCatalogue {
 public:
  // Reads a catalogue of either byte order; nullopt when the file is missing, larger than
  // 64 MiB or not a well-formed catalogue (every string must lie inside the file).
  static std::optional<MoCatalogue> Load(const std::filesystem::path& file);
  // The same from the file's bytes.
  static std::optional<MoCatalogue> Parse(std::string_view bytes);

  // The translation of msgid, or null when the catalogue has none (an empty translation
  // counts as none, as in gettext).
  const std::string* Find(std::string_view msgid) const;
  // The form for n of the text whose singular is msgid, or null when there is none.
  const std::string* FindPlural(std::string_view msgid, unsigned long n) const;

 private:
  struct Entry {
    std::vector<std::string> forms;  // one for a text without plurals
  };
  std::unordered_map<std::string, Entry> entries_;  // by msgid (the singular for plurals)
  std::optional<PluralRule> plural_;
};

}  // namespace velmor::settings
