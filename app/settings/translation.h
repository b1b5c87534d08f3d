#pragma once
// Translation of the interface texts. The message ids are the Korean texts themselves, so
// Korean needs no catalogue; other languages come from gettext catalogues of the domain
// "velmor" in <catalogue folder>/<ll_CC>/LC_MESSAGES/velmor.mo (or <ll>/… when there is no
// catalogue for the region).
//
// Thread-safety: translating may happen on any thread at any time; a language switch takes
// a lock that translations wait for, so a reader sees either the old or the new language.
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::settings {

inline constexpr std::string_view kTranslationDomain = "velmor";

class MoCatalogue;

class Translator {
 public:
  // <program folder>/locale.
  static std::filesystem::path DefaultCatalogueFolder();

  // Starts untranslated (every text is its own translation) until UseLanguage is called.
  explicit Translator(std::filesystem::path catalogueFolder = DefaultCatalogueFolder());

  const std::filesystem::path& CatalogueFolder() const { return catalogueFolder_; }

  // Makes code the current language: empty means the system's language (SystemLanguageCode),
  // "_" counts as "-". A code without a catalogue is still current; its texts are simply not
  // translated. Returns the resulting current code (normalized, e.g. "en-US"; empty when the
  // system names no language).
  std::string UseLanguage(std::string_view code);
  // The current language code.
  std::string Language() const;

  // The text's translation in the current language, or the text itself.
  std::string Translate(std::string_view msgid) const;
  // The translation of a text with plural forms, chosen by n through the catalogue's
  // Plural-Forms; without a translation, singular for n == 1 and plural otherwise.
  std::string TranslatePlural(std::string_view singular, std::string_view plural, int n) const;
  // True when the current language's catalogue holds a translation of this text.
  bool HasTranslation(std::string_view msgid) const;

  // The codes ("en-US") of every language with a catalogue of the domain, sorted.
  std::vector<std::string> ListOfLanguages() const;

 private:
  std::filesystem::path catalogueFolder_;
  mutable std::shared_mutex mutex_;
  std::string language_;
  std::shared_ptr<const MoCatalogue> catalogue_;  // null: nothing is translated
};

// Makes a translator the one that _T and _TEXT use, for the lifetime of this object; the
// previous one (or none) is restored at its end. The session holds one for its translator.
class CurrentTranslatorScope {
 public:
  explicit CurrentTranslatorScope(const Translator& translator);
  ~CurrentTranslatorScope();
  CurrentTranslatorScope(const CurrentTranslatorScope&) = delete;
  CurrentTranslatorScope& operator=(const CurrentTranslatorScope&) = delete;

 private:
  const Translator* previous_;
};

// The process's current translator, or null.
const Translator* CurrentTranslator();

}  // namespace velmor::settings

namespace velmor {

// The translation of a text through the current translator; the text itself when there is
// no translator or no translation.
std::string _T(std::string_view msgid);
// The translation of a text with plural forms (see Translator::TranslatePlural). The result
// is the pattern; the caller puts the number in.
std::string _TEXT(std::string_view singular, std::string_view plural, int n);

}  // namespace velmor
