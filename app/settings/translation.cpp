#include "app/settings/translation.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>

#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include "app/settings/language_code.h"
#include "common/platform_folders.h"

namespace velmor::settings {
namespace {

using MessageFacet = boost::locale::message_format<char>;

std::atomic<const Translator*> g_currentTranslator{nullptr};

// A locale that carries only what translation needs: the catalogue of the domain for the
// given code. Any failure gives the classic locale, in which nothing is translated.
std::locale LoadCatalogue(const std::filesystem::path& folder, const std::string& code) {
  if (code.empty() || !IsWellFormedLanguageCode(code)) return std::locale::classic();
  try {
    boost::locale::generator generator;
    generator.characters(boost::locale::char_facet);
    generator.categories(boost::locale::message_facet | boost::locale::information_facet);
    generator.add_messages_path(folder.string());
    generator.add_messages_domain(std::string(kTranslationDomain));
    return generator.generate(LocaleNameForCode(code));
  } catch (...) {
    return std::locale::classic();
  }
}

}  // namespace

std::filesystem::path Translator::DefaultCatalogueFolder() { return common::ProgramDir() / "locale"; }

Translator::Translator(std::filesystem::path catalogueFolder)
    : catalogueFolder_(std::move(catalogueFolder)), locale_(std::locale::classic()) {}

std::string Translator::UseLanguage(std::string_view code) {
  std::string normalized = code.empty() ? SystemLanguageCode() : NormalizeLanguageCode(code);
  std::locale locale = LoadCatalogue(catalogueFolder_, normalized);
  const std::unique_lock lock(mutex_);
  language_ = normalized;
  locale_ = std::move(locale);
  return normalized;
}

std::string Translator::Language() const {
  const std::shared_lock lock(mutex_);
  return language_;
}

std::string Translator::Translate(std::string_view msgid) const {
  const std::string id(msgid);
  const std::shared_lock lock(mutex_);
  if (!std::has_facet<MessageFacet>(locale_)) return id;
  return boost::locale::dgettext(kTranslationDomain.data(), id.c_str(), locale_);
}

std::string Translator::TranslatePlural(std::string_view singular, std::string_view plural, int n) const {
  const std::string single(singular);
  const std::string many(plural);
  const std::shared_lock lock(mutex_);
  if (!std::has_facet<MessageFacet>(locale_)) return n == 1 ? single : many;
  return boost::locale::dngettext(kTranslationDomain.data(), single.c_str(), many.c_str(), n, locale_);
}

bool Translator::HasTranslation(std::string_view msgid) const {
  const std::string id(msgid);
  const std::shared_lock lock(mutex_);
  if (!std::has_facet<MessageFacet>(locale_)) return false;
  const auto& facet = std::use_facet<MessageFacet>(locale_);
  return facet.get(facet.domain(std::string(kTranslationDomain)), nullptr, id.c_str()) != nullptr;
}

std::vector<std::string> Translator::ListOfLanguages() const {
  std::vector<std::string> codes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(catalogueFolder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path mo = it->path() / "LC_MESSAGES" / (std::string(kTranslationDomain) + ".mo");
    std::error_code fileEc;
    if (!std::filesystem::is_regular_file(mo, fileEc)) continue;
    const std::string code = NormalizeLanguageCode(it->path().filename().string());
    if (IsWellFormedLanguageCode(code)) codes.push_back(code);
  }
  std::ranges::sort(codes);
  return codes;
}

CurrentTranslatorScope::CurrentTranslatorScope(const Translator& translator)
    : previous_(g_currentTranslator.exchange(&translator)) {}

CurrentTranslatorScope::~CurrentTranslatorScope() { g_currentTranslator.store(previous_); }

const Translator* CurrentTranslator() { return g_currentTranslator.load(); }

}  // namespace velmor::settings

namespace velmor {

std::string _T(std::string_view msgid) {
  const settings::Translator* translator = settings::CurrentTranslator();
  return translator ? translator->Translate(msgid) : std::string(msgid);
}

std::string _TEXT(std::string_view singular, std::string_view plural, int n) {
  const settings::Translator* translator = settings::CurrentTranslator();
  if (translator) return translator->TranslatePlural(singular, plural, n);
  return std::string(n == 1 ? singular : plural);
}

}  // namespace velmor
