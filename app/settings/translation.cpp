/*
 * Loads a gettext catalogue for a language from a folder of per-language subfolders and answers
 * translations from it. A Translator holds the language and its catalogue under a shared mutex.
 * UseLanguage replaces both, while lookups take a shared lock and copy the result out.
 * CurrentTranslatorScope installs a translator in a process-wide atomic pointer, which _T and
 * _TEXT read. Both return the original text when no translator is installed or nothing is found.
 */
#include "app/settings/translation.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>

#include "app/settings/language_code.h"
#include "app/settings/mo_catalogue.h"
#include "common/platform_folders.h"

namespace velmor::settings {
namespace {

// This pointer does not own its translator, so a scope that installs one must end before that
// translator is destroyed.
std::atomic<const Translator*> g_currentTranslator{nullptr};

// The catalogue of the domain for the given code: <folder>/<ll_CC>/LC_MESSAGES/<domain>.mo,
// else <folder>/<ll>/…; null when there is none or it cannot be read.
std::shared_ptr<const MoCatalogue> LoadCatalogue(const std::filesystem::path& folder, const std::string& code) {
  if (code.empty() || !IsWellFormedLanguageCode(code)) return nullptr;
  std::string name = LocaleNameForCode(code);
  // "ko-KR" becomes "ko_KR.UTF-8" and then "ko_KR".
  name.resize(name.find('.'));
  const std::string file = std::string(kTranslationDomain) + ".mo";
  // Tries "ko_KR" first and then "ko"; for a code without a region both candidates name the same
  // folder.
  for (const std::string& candidate : {name, name.substr(0, name.find('_'))}) {
    if (auto catalogue = MoCatalogue::Load(folder / candidate / "LC_MESSAGES" / file)) {
      return std::make_shared<const MoCatalogue>(std::move(*catalogue));
    }
  }
  return nullptr;
}

}  // namespace

std::filesystem::path Translator::DefaultCatalogueFolder() { return common::ProgramDir() / "locale"; }

Translator::Translator(std::filesystem::path catalogueFolder)
    : catalogueFolder_(std::move(catalogueFolder)) {}

std::string Translator::UseLanguage(std::string_view code) {
  // An empty code means the system's language. If that is empty too ("C", "POSIX" or nothing set),
  // no catalogue loads and every text stays untranslated.
  std::string normalized = code.empty() ? SystemLanguageCode() : NormalizeLanguageCode(code);
  // The file is read before the lock is taken, so lookups on other threads are not held up by disk
  // reads.
  std::shared_ptr<const MoCatalogue> catalogue = LoadCatalogue(catalogueFolder_, normalized);
  const std::unique_lock lock(mutex_);
  language_ = normalized;
  catalogue_ = std::move(catalogue);
  return normalized;
}

std::string Translator::Language() const {
  const std::shared_lock lock(mutex_);
  return language_;
}

std::string Translator::Translate(std::string_view msgid) const {
  const std::shared_lock lock(mutex_);
  const std::string* found = catalogue_ ? catalogue_->Find(msgid) : nullptr;
  // The string is copied while the shared lock is held; otherwise UseLanguage could replace the
  // catalogue the pointer points into.
  return found ? *found : std::string(msgid);
}

std::string Translator::TranslatePlural(std::string_view singular, std::string_view plural, int n) const {
  const std::shared_lock lock(mutex_);
  // Negative counts are looked up as 0, but the fallback below still tests n itself, so -1 gives
  // the plural text.
  const unsigned long count = static_cast<unsigned long>(std::max(n, 0));
  const std::string* found = catalogue_ ? catalogue_->FindPlural(singular, count) : nullptr;
  if (found) return *found;
  return std::string(n == 1 ? singular : plural);
}

bool Translator::HasTranslation(std::string_view msgid) const {
  const std::shared_lock lock(mutex_);
  return catalogue_ && catalogue_->Find(msgid) != nullptr;
}

std::vector<std::string> Translator::ListOfLanguages() const {
  std::vector<std::string> codes;
  std::error_code ec;
  // An error, such as a missing folder, ends the listing quietly and keeps what was found so far.
  for (std::filesystem::directory_iterator it(catalogueFolder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path mo = it->path() / "LC_MESSAGES" / (std::string(kTranslationDomain) + ".mo");
    std::error_code fileEc;
    if (!std::filesystem::is_regular_file(mo, fileEc)) continue;
    // Folder names are normalized, so "pt_BR" is listed as "pt-BR".
    const std::string code = NormalizeLanguageCode(it->path().filename().string());
    if (IsWellFormedLanguageCode(code)) codes.push_back(code);
  }
  std::ranges::sort(codes);
  return codes;
}

// exchange returns the translator installed before, which the destructor restores, so nested
// scopes unwind in reverse order.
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
