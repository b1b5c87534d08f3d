#include "app/update/VersionUpdate.h"

#include <random>
#include <system_error>

#include "app/update/installer_file.h"
#include "common/net/http_client.h"

namespace velmor::update {
namespace {

common::HttpOptions UpdateRequestOptions(const std::atomic<bool>& cancel, std::chrono::milliseconds limit) {
  common::HttpOptions options;
  options.userAgent = kUpdateAgent;
  options.headers = {"Cache-Control: no-cache", "Pragma: no-cache"};
  options.connectTimeout = std::chrono::milliseconds(5000);
  options.overallTimeout = limit;
  options.followRedirects = false;
  options.cancel = &cancel;
  return options;
}

std::string TrimmedText(std::string text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
  while (!text.empty() && space(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && space(text[start])) ++start;
  return text.substr(start);
}

void Call(const auto& handler, const auto&... arguments) {
  if (handler) handler(arguments...);
}

}  // namespace

TUpdateCheckResult RunVersionCheck(const TUpdateCheckSettings& settings, const TUpdateEvents& events,
                                   const std::atomic<bool>& cancel, const std::function<int()>& draw) {
  TUpdateCheckResult result;
  TUpdateOffer offer;
  auto options = UpdateRequestOptions(cancel, settings.documentTimeout);
  // The document is trusted for what its own address is (HTTPS or the loopback server), so it
  // is read from that address only: a redirect could lead to a plain connection.
  options.followRedirects = false;

  // The document: one read of at most 4095 bytes; any error leaves it empty.
  std::string text;
  if (!settings.infoUrl.empty()) {
    auto response = common::HttpGet(settings.infoUrl, options, kMaxDocumentBytes);
    if (response.completed && response.status == 200) text = TrimmedText(std::move(response.body));
  }
  result.infoList = ParseUpdateDocument(text);
  result.info = ReadUpdateInfo(result.infoList);
  const TUpdateInfo& info = result.info;
  offer.fileVersion = info.fileVersion;
  offer.installUrl = info.installUrl;
  offer.homepageUrl = info.homepageUrl;
  offer.sha256 = info.sha256;

  if (result.infoList.empty()) result.abort = TUpdateAbort::uaEmpty;
  if (info.updateThis) {
    const TUpdateAbort decision = DecideUpdate(info, settings.currentVersion, draw ? draw() : 0);
    if (decision != TUpdateAbort::uaNoError) result.abort = decision;
  }
  if (result.abort != TUpdateAbort::uaNoError || cancel) {
    Call(events.onUpdateAbort, result.abort, offer);
    return result;
  }

  // Only what came from a trusted connection is used beyond the version: the notice page and
  // the installer, whose digest the document vouches for.
  const bool trusted = common::TrustedTransport(settings.infoUrl);
  if (trusted && (info.homepageUrl.rfind("https://", 0) == 0 || common::TrustedTransport(info.homepageUrl))) {
    auto page = common::HttpGet(info.homepageUrl, options, settings.maxNoticeBytes);
    if (page.completed && page.status == 200) offer.noticeHtml = std::move(page.body);
  }
  Call(events.onAlertNewVersion, offer);

  if (info.updateOrder != TUpdateOrder::uoDownload) return result;
  // The installer comes by the same rule as the document: HTTPS, or plain HTTP from this
  // machine's loopback server only; any other address or scheme is never asked.
  if (!trusted || info.sha256.empty() || !common::TrustedTransport(info.installUrl) || settings.downloadFolder.empty()) {
    result.download = TDownloadOutcome::Refused;
    return result;
  }
  const auto local = InstallerPath(settings.downloadFolder, info.saveAsName);
  if (!local) {
    result.download = TDownloadOutcome::Failed;
    return result;
  }
  result.localFile = *local;
  const auto downloadOptions = UpdateRequestOptions(cancel, settings.downloadTimeout);
  if (common::DownloadResuming(info.installUrl, *local, downloadOptions, settings.maxInstallerBytes) !=
      common::DownloadResult::Complete) {
    result.download = TDownloadOutcome::Failed;
    return result;
  }
  if (!InstallerMatches(*local, info.sha256)) {
    // Never offered, and not kept to be resumed: the next run starts over.
    std::error_code ignored;
    std::filesystem::remove(*local, ignored);
    result.download = TDownloadOutcome::Rejected;
    return result;
  }
  result.download = TDownloadOutcome::Complete;
  Call(events.onDownloadComplete, *local, info.parameter);
  return result;
}

int RandomDraw() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 99)(generator);
}

TVersionUpdateThread::TVersionUpdateThread(TUpdateCheckSettings settings, TUpdateEvents events) {
  thread_ = std::thread([this, settings = std::move(settings), events = std::move(events)] {
    try {
      RunVersionCheck(settings, events, cancel_, &RandomDraw);
    } catch (...) {
      // A failed check offers nothing; it never ends the program.
    }
    finished_ = true;
  });
}

TVersionUpdateThread::~TVersionUpdateThread() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

}  // namespace velmor::update
