#pragma once
// The archive session: the one open archive and every operation on it, the settings file and
// the interface language. Windows and the command line reach archives only through it; it
// never builds a window itself but asks its TSessionUI.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/session/archive_opener.h"
#include "app/session/archive_writer.h"
#include "app/session/extracted_paths.h"
#include "app/session/session_ui.h"
#include "app/session/work_folders.h"
#include "app/settings/language_names.h"
#include "app/settings/settings_store.h"
#include "app/settings/translation.h"
#include "engine/compression_archive.h"

namespace velmor::app {

using engine::TJclCompressionArchive;
using engine::TJclCompressionItem;

// Duplicate-file policy of an extraction.
enum TExtract_Q_Type : int { teqt_Req = 0, teqt_pass = 1, teqt_over = 2, teqt_Newname = 3 };

struct SessionOptions {
  // Command-line arguments after the program name (they may choose the language).
  std::vector<std::string> arguments;
  // Settings file and catalogue folder; empty means the defaults.
  std::filesystem::path settingsFile;
  std::filesystem::path catalogueFolder;
  // The window's session keeps its settings; velmor-cli's only reads them.
  settings::SettingsAccess settingsAccess = settings::SettingsAccess::kReadWrite;
};

// The session is a facade: opening goes through its ArchiveOpener, writing through its
// ArchiveWriter; it holds the open archive, its sorted entry list, extraction, the settings
// and the language.
class Tzip_dm {
 public:
  Tzip_dm(TSessionUI& ui, const SessionOptions& options = {});
  // Writes the settings file.
  ~Tzip_dm();
  Tzip_dm(const Tzip_dm&) = delete;
  Tzip_dm& operator=(const Tzip_dm&) = delete;

  // --- Archives ---
  // Opens an archive as the session's archive, replacing any open one. Afterwards Archive() is
  // null when it could not be opened, and LastOpenFailure() says why. A password the library
  // rejects is asked for again (AskPasswordAgain); nothing else is shown. AReCall suppresses
  // the nested step. Opening also removes the files extracted for the previous archive
  // (entries opened or previewed, and a nested archive unless FileName is that nested archive).
  void OpenArchive(const std::string& FileName, bool AReCall);
  TOpenFailure LastOpenFailure() const { return opener_.LastFailure(); }
  // What to tell the person after OpenArchive(FileName) left no archive, translated: that the
  // archive cannot be opened, the file, and why ("no such file", "not an archive or damaged").
  // Empty when there is nothing to tell (it opened, or the person declined a password).
  std::string OpenFailureMessage(const std::string& FileName) const;
  // Closes the archive and removes every file extracted for it (see the working folders).
  void CloseArchive();
  // Lets go of the archive only, keeping its extracted files (a write reopens it next).
  void CloseAllArchive();
  // Unselects every entry and clears every outcome and what the last extraction did.
  void Archive_Sel_Init();

  TJclCompressionArchive* Archive() const { return FArchive.get(); }
  // The entry at a position of the sorted list.
  TJclCompressionItem* GetItem(int Index);
  TJclCompressionItem* Items(int Index) { return GetItem(Index); }
  // Number of listed entries (a folder entry for the archive's root itself is not listed);
  // rebuilds the sorted list when the engine's count changed.
  int GetItemCount();
  int ItemCount() { return GetItemCount(); }
  // The sorted entry list itself (valid until the archive changes).
  std::span<const TJclCompressionItem* const> SortedItems();
  // The archive's file name as the person opened it: the first volume's, or for an archive
  // unpacked from a compressed single stream (x.tar.gz) the compressed file's. Empty when no
  // archive is open.
  std::string GetArchiveName() const;
  std::string ArchiveName() const { return GetArchiveName(); }
  // Whether a file can be opened as an archive, judged by its name.
  bool IsArchiveFormat(const std::string& APath) const;
  // True when the open archive can be updated (add, delete); for an archive unpacked from a
  // compressed single stream, only when that stream's format can be written again.
  bool IsUpdateArchive() const;
  // Why the open archive cannot be changed, translated (its format is read-only, it is split
  // into volumes, or its compressed outer file cannot be written again); empty when it can be
  // changed or no archive is open.
  std::string WhyUnchangeable() const;
  // Ordinal comparison of UTF-16 code units of the entries' paths.
  static int CompressionArchiveSort(const TJclCompressionItem* Item1, const TJclCompressionItem* Item2);
  static int CompareUtf16Order(std::string_view a, std::string_view b);

  // Finds the engine classes for a file name and creates (and, when reading, lists) the
  // archive object, closing the open archive first. False when no class could list it.
  bool CreateArchive(std::unique_ptr<TJclCompressionArchive>& AArchive, const std::string& FileName, bool ACompress);
  bool HasEncryptedItem() const;

  // Extracts the selected entries quietly: existing files are overwritten, errors swallowed.
  void ExtractSelected(const std::string& ADestDir, bool AutoCreateSubDir);

  // --- Extraction with the person's choices ---
  // Extracts all (SelectAll) or the selected entries into Destination with the duplicate
  // policy, the progress window and, when ShowResult, the report. Nothing escapes it.
  void ExtractArchive(const std::string& Destination, TExtract_Q_Type DuplicateAction, bool UseTree, bool SelectAll,
                      bool ShowResult, bool OpenFolder);
  // Sets the password and extracts the selected entries under TMPDIR/velmor (to open them) or
  // AppData/Velmor/img (to preview them). Entries the password was wrong for are run again
  // with the password asked for again; a failed entry makes the archive forget its password.
  void Extract_Temp(const std::string& APassword);
  void Extract_img(const std::string& APassword);
  // Decodes every entry without writing; false when any failed (outcomes stay on the entries).
  bool TestArchive();
  // TestArchive with the progress window (Stop ends it), then the report of every entry that
  // is not a directory: its path in the archive and its outcome ("없음" for an entry the test
  // did not reach). Nothing is written, so the report's folder is the archive's own, with the
  // archive selected. Empty when no archive is open.
  TExtractReport TestArchiveWithReport();
  // The smart destination: the archive's folder when every entry lies under the first entry's
  // top-level name, else a new folder named after the archive.
  std::string GetSmartPath(const std::string& sPath) const;
  // Each entry's target decision during ExtractArchive (through its extraction observer):
  // asks about existing files.
  bool OnArchiveExtract(uint32_t AIndex, std::string& FileName, engine::ComPtr<engine::ISequentialOutStream>& Stream);
  // Asks the duplicate question for an existing file and sets the answer flags.
  void AskOverwrite(const std::string& FileName, engine::FileTime LastWriteTime, uint64_t FileSize);
  // True when the last ExtractArchive wrote nothing because going on was refused (too little
  // free space, or an output far larger than the archive).
  bool ExtractRefused() const { return FExtractRefused; }
  // The report of the last extraction (selected entries, in the sorted order). Its rows are
  // made when shown, from the entries, while the archive stays open and unchanged.
  TExtractReport BuildReport(bool OpenFolder);
  // Where the session's last extraction (ExtractArchive, ExtractSelected, Extract_Temp,
  // Extract_img) put an entry of the open archive; empty when it did not reach the entry.
  std::string ExtractedPath(const TJclCompressionItem& item) const;
  // The translated report text of an outcome.
  static std::string OutcomeText(engine::TJclCompressionOperationSuccess s);

  // --- Writing ---
  // Creates an archive from an add list; afterwards the new archive is open. A name that
  // exists already is never overwritten: a free name beside it is used.
  void NewCreateArchive(const std::string& FileName, const std::vector<std::string>& AddFiles, int CompressionLevel,
                        const std::string& APassword, int64_t VolumeSize);
  // Adds the add list's items below BasePath of the open archive, which must be writable.
  void AddArchive(const std::string& BasePath, const std::vector<std::string>& AddFiles);
  // Removes the selected entries; removing every entry deletes the archive's file(s).
  void DeleteSelected();
  // The worker's step: writes the archive; FOperationResult 0 or E_FAIL.
  void ArchiveCompress();
  // Why the last write failed (empty after success).
  const std::string& LastError() const { return FLastError; }

  // The duplicate-question answer flags.
  bool FQuestion = false;
  bool FDoSkip = false;
  bool FDoStop = false;
  bool FDoRename = false;

  // --- Flags ---
  bool CTM_Bool() const { return FCTM_Bool; }
  void SetCTM_Bool(bool v) { FCTM_Bool = v; }
  // A checked update waits to be announced once the handed-over command is done.
  bool ReadyUpdate() const { return FReadyUpdate; }
  void SetReadyUpdate(bool v) { FReadyUpdate = v; }

  // --- Settings and language ---
  settings::SettingsStore& Settings() { return *FConfigIni; }
  settings::Translator& Translator() { return *FTranslator; }
  std::string Language() const { return FTranslator->Language(); }
  // Switches the interface language and records it in the settings.
  std::string SetLanguage(const std::string& Value);
  std::vector<std::string> GetListOfLanguages() const { return FTranslator->ListOfLanguages(); }
  // Only the window's language menu calls this: whoever does links velmor_language_names.
  static std::string ISO2Language(const std::string& LanguageCountry) { return settings::ISO2Language(LanguageCountry); }
  // The code page for ZIP names without the UTF-8 flag ("auto" or a code page name).
  std::string CodePage() const { return FConfigIni->CodePage(); }
  bool SetCodePage(const std::string& codePage) { return FConfigIni->SetCodePage(codePage); }
  // A code page for this run only, not written to the settings (the command line's --cp).
  void OverrideCodePage(const std::string& codePage) { codePageOverride_ = codePage; }
  // How names without the UTF-8 flag are decoded when an archive is read (code page and
  // interface language), as the opener reads it at each open.
  engine::NameDecoding ReadingNameDecoding() const;

  TSessionUI& UI() { return ui_; }

  int32_t FOperationResult = 0;
  std::string FLastError;

 private:
  void SortItems();
  void ReleaseArchive();
  // Where the last extraction put the entries.
  TExtractedPaths extracted_;
  // Removes this process's working folders: the opened and previewed entries always, the
  // nested archive's folder when withNested is set.
  static void RemoveOwnWorkFolders(bool withNested);
  void ExtractQuietlyTo(const std::filesystem::path& folder, const std::string& password);
  // While selected entries failed for a wrong password (and nothing was cancelled): asks for
  // the password again and runs only those entries again through runSelected, which extracts
  // or tests the archive's selected entries. Selection is as before afterwards.
  void RetryRejectedPassword(const std::function<void()>& runSelected);
  // Clears the archive's password when a selected entry failed, so the next attempt asks.
  void ForgetPasswordAfterFailure();
  // Shows the progress window for reading the open archive (named after it) with the main
  // window disabled, and routes the archive's progress to it; without a progress window the
  // window's events keep flowing. EndArchiveProgress undoes it; finished shows the finished
  // state first.
  std::unique_ptr<TProgressUI> BeginArchiveProgress();
  void EndArchiveProgress(std::unique_ptr<TProgressUI> progress, bool finished);
  // The file the engine reads: the first volume's (for x.tar.gz the unpacked tar).
  std::string OpenFileName() const;
  // Copies the writer's outcome into FOperationResult and FLastError.
  void TakeWriteOutcome();

  TSessionUI& ui_;
  std::unique_ptr<settings::SettingsStore> FConfigIni;
  std::unique_ptr<settings::Translator> FTranslator;
  std::unique_ptr<settings::CurrentTranslatorScope> translatorScope_;
  // Declared before the archive: an archive it opened calls back into it for passwords.
  ArchiveOpener opener_;

  std::vector<const TJclCompressionItem*> FItems;
  std::unique_ptr<TJclCompressionArchive> FArchive;
  // When the open archive was unpacked from a compressed single stream (x.tar.gz holds
  // x.tar): that file and its format. Changes to the archive are written back into it.
  TNestedSource nested_;
  ArchiveWriter writer_;
  bool FCTM_Bool = false;
  bool FReadyUpdate = false;
  bool FExtractRefused = false;
  size_t FUnlisted = 0;  // entries left out of FItems (root folder entries) when it was built
  std::string codePageOverride_;
};

}  // namespace velmor::app
