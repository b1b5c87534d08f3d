#pragma once
// The extension's own translation catalogue, domain "velmormenu". The message ids are the
// Korean captions; a language's catalogue is a GNU message catalogue (.mo) looked up in the
// locale folder as <lang>/LC_MESSAGES/velmormenu.mo, then under the first two letters of the
// language, and last among the catalogues compiled into the library (English, "en_US").
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::shell {

inline constexpr std::string_view kMenuDomain = "velmormenu";

// The messages of a .mo file; nullopt when the bytes are no well-formed catalogue (every
// offset and length is checked against the size, so a hostile file cannot make it read past
// the end).
std::optional<std::map<std::string, std::string, std::less<>>> ParseMoCatalogue(std::string_view bytes);

// The language of the environment (LC_ALL, LC_MESSAGES, LANG) as "ll-CC"; empty when unset or
// "C"/"POSIX".
std::string SystemLanguageCode();

class MenuCatalogue {
 public:
  explicit MenuCatalogue(std::filesystem::path localeFolder);

  // Makes value the language (empty: the system's language; "_" counts as "-"). When the
  // resulting catalogue does not translate the product name "Velmor" and the language is not
  // Korean, English is used instead.
  void SetLanguage(std::string_view value);
  const std::string& Language() const { return language_; }

  // The translation, or the message id itself.
  std::string T(std::string_view msgid) const;

 private:
  bool Load(const std::string& code);

  std::filesystem::path localeFolder_;
  std::string language_;
  std::map<std::string, std::string, std::less<>> messages_;
};

// The settings file's "language" key ($XDG_CONFIG_HOME/Kestrune/Velmor/Velmor.ini, section
// "config"); empty when missing.
std::string ConfiguredLanguage();

}  // namespace velmor::shell
