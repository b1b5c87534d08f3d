#pragma once
// Velmor's settings file, "Velmor.ini" in "Kestrune/Velmor/" under the application-data
// folder, section "config". Read once at construction; written by Save, at destruction, and
// at once after every change of the update-reminder date or the recent destinations, each
// time only when a value changed (or there is no file yet), keeping everything else in the
// file as it was (ini_file.h). A store that only reads never writes, and a file that could
// not be read whole is never written.
//
// Thread-safety: every member may be called from any thread; a lock guards the contents.
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/ini_file.h"

namespace velmor::settings {

// Whether a store may write its file: the window's session does; velmor-cli (and with it the
// file manager menu's preview, which runs it) only reads.
enum class SettingsAccess { kReadWrite, kReadOnly };

class SettingsStore {
 public:
  // The default file: AppDataDir()/Kestrune/Velmor/Velmor.ini.
  static std::filesystem::path DefaultPath();

  // Reads the file (a missing or unreadable file reads as empty); a store that may write
  // first creates the file's folder with its parents (failure is silent).
  explicit SettingsStore(SettingsAccess access = SettingsAccess::kReadWrite);
  explicit SettingsStore(std::filesystem::path file, SettingsAccess access = SettingsAccess::kReadWrite);
  // Saves; a failure is silent.
  ~SettingsStore();

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  const std::filesystem::path& FilePath() const { return ini_.FileName(); }
  bool ReadOnly() const { return access_ == SettingsAccess::kReadOnly; }
  // False when the file exists but could not be read whole (it is then never written);
  // Problem says why, in English, naming the file.
  bool ReadWhole() const;
  std::string Problem() const;

  // Key "language": a code such as "ko-KR" or "en-US"; empty means the system's language.
  std::string Language() const;
  void SetLanguage(std::string_view code);

  // Key "update": the day the user asked to be reminded of updates again, as text. Setting
  // it saves at once; false when that save failed.
  std::string Update() const;
  bool SetUpdate(std::string_view value);

  // Key "codepage": the code page of ZIP entry names stored without the UTF-8 flag. "auto"
  // (the default, also for a missing or unknown value) or one of KnownCodePages().
  static std::span<const std::string_view> KnownCodePages();
  std::string CodePage() const;
  // Accepts "auto" or a known code page, without regard to case, and stores its canonical
  // spelling; false (and nothing changes) for anything else.
  bool SetCodePage(std::string_view codePage);

  // Key "acepassword": the password offered to the ACE decoder when it asks for one that the
  // archive's own password did not satisfy; "quillbranchy" when the key is missing.
  std::string AcePassword() const;
  void SetAcePassword(std::string_view password);

  // Key "pickerfolder": the folder the file picker showed last, where the next one opens;
  // empty when missing. The caller checks that it still exists.
  std::string PickerFolder() const;
  void SetPickerFolder(std::string_view folder);

  // Any other key of any section (such as the recent archives' list); empty when missing.
  std::string Value(std::string_view section, std::string_view key) const;
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  void RemoveValue(std::string_view section, std::string_view key);
  // Section "recent", keys "dest0" to "dest9": the last destinations of extractions, the
  // latest first. Adding one puts it first (an equal one further down goes), keeps ten, and
  // writes the file at once; an empty path is not kept.
  static constexpr std::size_t kRecentDestinationCount = 10;
  std::vector<std::string> RecentDestinations() const;
  void AddRecentDestination(std::string_view folder);

  // Writes the file now when a value changed (or there is no file yet). True when the file
  // holds the settings; false when it cannot be written, was not read whole, or the store
  // only reads.
  bool Save();

 private:
  bool SaveLocked();

  mutable std::mutex mutex_;
  SettingsAccess access_;
  IniFile ini_;
};

}  // namespace velmor::settings
