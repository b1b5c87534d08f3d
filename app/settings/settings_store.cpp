/*
 * Wraps an IniFile in a mutex and gives the application's settings typed accessors over section
 * "config", plus generic access to any key. Every public member takes mutex_ itself. Members that
 * must also save call SaveLocked while still holding it, because a std::mutex cannot be locked
 * twice. Changes stay in memory until Save, the destructor, SetUpdate or AddRecentDestination
 * writes the file. A read-only store never reaches IniFile::UpdateFile.
 */
#include "app/settings/settings_store.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "common/platform_folders.h"
#include "common/text_utf.h"

namespace velmor::settings {
namespace {

constexpr std::string_view kSection = "config";
constexpr std::string_view kLanguageKey = "language";
constexpr std::string_view kUpdateKey = "update";
constexpr std::string_view kCodePageKey = "codepage";
constexpr std::string_view kAutoCodePage = "auto";
constexpr std::string_view kAcePasswordKey = "acepassword";
constexpr std::string_view kPickerFolderKey = "pickerfolder";
constexpr std::string_view kDefaultAcePassword = "quillbranchy";
constexpr std::string_view kRecentSection = "recent";

// Destinations use the keys "dest0" to "dest9", counting from 0, unlike the recent archives'
// "file1" to "file10" in the same section.
std::string RecentKey(std::size_t index) { return "dest" + std::to_string(index); }

// KnownCodePages returns a span over this array, which lives for the whole program, so the span
// never dangles.
constexpr std::array<std::string_view, 7> kCodePages = {"CP949", "CP932", "GBK", "Big5", "CP866", "CP437", "UTF-8"};

// The canonical spelling of a code page name, or empty when it is not one we offer.
std::string_view CanonicalCodePage(std::string_view name) {
  // Names are compared in ASCII upper case: "cp949" gives "CP949", "Auto" gives "auto", and
  // "latin1" gives empty.
  const std::string upper = common::AsciiUpper(name);
  if (upper == common::AsciiUpper(kAutoCodePage)) return kAutoCodePage;
  for (const std::string_view known : kCodePages) {
    if (upper == common::AsciiUpper(known)) return known;
  }
  return {};
}

std::filesystem::path PrepareFolder(std::filesystem::path file, SettingsAccess access) {
  std::error_code ec;
  // This runs inside the initializer list before ini_ is built, so the folder exists when the file
  // is later written. The error is dropped, and a read-only store never creates anything.
  if (access == SettingsAccess::kReadWrite) std::filesystem::create_directories(file.parent_path(), ec);
  return file;
}

}  // namespace

std::filesystem::path SettingsStore::DefaultPath() {
  return common::AppDataDir() / "Kestrune" / "Velmor" / "Velmor.ini";
}

SettingsStore::SettingsStore(SettingsAccess access) : SettingsStore(DefaultPath(), access) {}

SettingsStore::SettingsStore(std::filesystem::path file, SettingsAccess access)
    : access_(access), ini_(PrepareFolder(std::move(file), access)) {}

bool SettingsStore::ReadWhole() const {
  const std::lock_guard lock(mutex_);
  return ini_.ReadWhole();
}

std::string SettingsStore::Problem() const {
  const std::lock_guard lock(mutex_);
  return ini_.Problem();
}

SettingsStore::~SettingsStore() {
  try {
    // Locking can throw std::system_error, so any exception is caught and the destructor never
    // lets one escape.
    Save();
  } catch (...) {  // a destructor reports nothing; the settings are simply not kept
  }
}

std::string SettingsStore::Language() const {
  const std::lock_guard lock(mutex_);
  return ini_.ReadString(kSection, kLanguageKey);
}

void SettingsStore::SetLanguage(std::string_view code) {
  const std::lock_guard lock(mutex_);
  ini_.WriteString(kSection, kLanguageKey, code);
}

std::string SettingsStore::Update() const {
  const std::lock_guard lock(mutex_);
  return ini_.ReadString(kSection, kUpdateKey);
}

bool SettingsStore::SetUpdate(std::string_view value) {
  const std::lock_guard lock(mutex_);
  ini_.WriteString(kSection, kUpdateKey, value);
  // SaveLocked is used because mutex_ is already held; Save would lock it a second time.
  return SaveLocked();
}

std::span<const std::string_view> SettingsStore::KnownCodePages() { return kCodePages; }

std::string SettingsStore::CodePage() const {
  const std::lock_guard lock(mutex_);
  // A missing value reads as empty, which CanonicalCodePage also maps to empty, so it comes back
  // as "auto".
  const std::string_view canonical = CanonicalCodePage(ini_.ReadString(kSection, kCodePageKey));
  return std::string(canonical.empty() ? kAutoCodePage : canonical);
}

bool SettingsStore::SetCodePage(std::string_view codePage) {
  // The name is canonicalized before locking because this touches no shared state.
  const std::string_view canonical = CanonicalCodePage(codePage);
  if (canonical.empty()) return false;
  const std::lock_guard lock(mutex_);
  ini_.WriteString(kSection, kCodePageKey, canonical);
  return true;
}

std::string SettingsStore::AcePassword() const {
  const std::lock_guard lock(mutex_);
  // ValueExists tells a missing key from an empty one, so a stored empty password stays empty
  // rather than becoming the default.
  if (!ini_.ValueExists(kSection, kAcePasswordKey)) return std::string(kDefaultAcePassword);
  return ini_.ReadString(kSection, kAcePasswordKey);
}

void SettingsStore::SetAcePassword(std::string_view password) {
  const std::lock_guard lock(mutex_);
  ini_.WriteString(kSection, kAcePasswordKey, password);
}

std::string SettingsStore::PickerFolder() const {
  const std::lock_guard lock(mutex_);
  return ini_.ReadString(kSection, kPickerFolderKey);
}

void SettingsStore::SetPickerFolder(std::string_view folder) {
  const std::lock_guard lock(mutex_);
  ini_.WriteString(kSection, kPickerFolderKey, folder);
}

bool SettingsStore::Save() {
  const std::lock_guard lock(mutex_);
  return SaveLocked();
}

// The && short-circuits, so a read-only store never calls UpdateFile. Callers must hold mutex_.
bool SettingsStore::SaveLocked() { return access_ == SettingsAccess::kReadWrite && ini_.UpdateFile(); }

std::string SettingsStore::Value(std::string_view section, std::string_view key) const {
  const std::lock_guard lock(mutex_);
  return ini_.ReadString(section, key);
}

void SettingsStore::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  const std::lock_guard lock(mutex_);
  ini_.WriteString(section, key, value);
}

void SettingsStore::RemoveValue(std::string_view section, std::string_view key) {
  const std::lock_guard lock(mutex_);
  ini_.DeleteKey(section, key);
}

std::vector<std::string> SettingsStore::RecentDestinations() const {
  const std::lock_guard lock(mutex_);
  std::vector<std::string> folders;
  for (std::size_t i = 0; i < kRecentDestinationCount; ++i) {
    std::string folder = ini_.ReadString(kRecentSection, RecentKey(i));
    // As with the recent archives, empty values and repeats are skipped and later entries move up.
    if (folder.empty() || std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    folders.push_back(std::move(folder));
  }
  return folders;
}

void SettingsStore::AddRecentDestination(std::string_view folder) {
  if (folder.empty()) return;
  // RecentDestinations takes and releases the lock itself, so the list is rebuilt before the lock
  // below is taken. Locking first would deadlock.
  std::vector<std::string> folders = RecentDestinations();
  // Example: [x, y, z] with y gives [y, x, z]. With ten entries and a new folder, the tenth drops
  // off.
  std::erase(folders, std::string(folder));
  folders.insert(folders.begin(), std::string(folder));
  if (folders.size() > kRecentDestinationCount) folders.resize(kRecentDestinationCount);
  const std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < kRecentDestinationCount; ++i) {
    if (i < folders.size()) {
      ini_.WriteString(kRecentSection, RecentKey(i), folders[i]);
    } else {
      // Deleting the unused keys keeps a shorter list from leaving old folders behind.
      ini_.DeleteKey(kRecentSection, RecentKey(i));
    }
  }
  SaveLocked();
}

}  // namespace velmor::settings
