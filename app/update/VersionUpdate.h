#pragma once
// The update check: asks the update address for its document, decides by roll-out ratio and
// version, downloads the installer (resuming a partial file) and checks it, and reports each
// step through events. RunVersionCheck is the whole check on the calling thread;
// TVersionUpdateThread runs it once on a thread of its own.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/update/update_document.h"
#include "app/update/version_decision.h"

namespace velmor::update {

// The largest document read: the rest of a longer body is dropped.
inline constexpr std::size_t kMaxDocumentBytes = 4095;
// "User-Agent" of the update requests.
inline constexpr const char* kUpdateAgent = "VersionUpdate/1.0";

struct TUpdateCheckSettings {
  std::string infoUrl;                    // the request address with its "version=" query; empty: nothing is asked
  std::string currentVersion;             // the running version, four parts
  std::filesystem::path downloadFolder;   // where the installer goes (InstallerFolder())
  std::chrono::milliseconds documentTimeout{10000};
  std::chrono::milliseconds downloadTimeout{std::chrono::minutes(30)};
  std::uint64_t maxInstallerBytes = 1ull << 30;
  std::size_t maxNoticeBytes = 256 * 1024;
};

// What an event tells the window; copied, so it stays valid after the thread has ended.
struct TUpdateOffer {
  std::string fileVersion;
  std::string installUrl;
  std::string homepageUrl = "about:blank";
  std::string noticeHtml;  // the notice page's text, fetched with the document (empty if none)
  std::string sha256;      // the installer's digest the document names
};

// Called on the checking thread; a window posts them to its own thread.
struct TUpdateEvents {
  std::function<void(const TUpdateOffer&)> onAlertNewVersion;
  std::function<void(const std::filesystem::path& file, const std::string& parameter)> onDownloadComplete;
  std::function<void(TUpdateAbort reason, const TUpdateOffer&)> onUpdateAbort;
};

enum class TDownloadOutcome {
  NotOrdered,  // no download asked for (UpdateOrder=0, or no update)
  Refused,     // not downloaded: the document came over an untrusted connection, names no SHA256,
               // or names an installer address that is neither HTTPS nor the loopback server
  Failed,      // network or file error; a partial file stays for the next run
  Rejected,    // complete, but its SHA-256 differs from the document's: deleted
  Complete,    // complete and checked
};

struct TUpdateCheckResult {
  TInfoList infoList;
  TUpdateInfo info;
  TUpdateAbort abort = TUpdateAbort::uaNoError;
  TDownloadOutcome download = TDownloadOutcome::NotOrdered;
  std::filesystem::path localFile;
};

// The check on the calling thread. draw gives a number from 0 to 99 for the roll-out; cancel,
// when set by another thread, ends any request early. Events are called in order: an alert,
// then a complete download; or an abort.
TUpdateCheckResult RunVersionCheck(const TUpdateCheckSettings& settings, const TUpdateEvents& events,
                                   const std::atomic<bool>& cancel, const std::function<int()>& draw);

// A uniform draw from 0 to 99, seeded once per thread from the system's random device.
int RandomDraw();

// Runs RunVersionCheck once on its own thread, started by the constructor. The destructor
// cancels a request in progress and waits for the thread, which then ends within moments;
// events may still be called until it returns.
class TVersionUpdateThread {
 public:
  TVersionUpdateThread(TUpdateCheckSettings settings, TUpdateEvents events);
  ~TVersionUpdateThread();
  TVersionUpdateThread(const TVersionUpdateThread&) = delete;
  TVersionUpdateThread& operator=(const TVersionUpdateThread&) = delete;

  bool Finished() const { return finished_; }

 private:
  std::atomic<bool> cancel_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace velmor::update
