// Velmor's entry. The process runs in one of four ways chosen by the command line: setup,
// uninstall, a command handed over by the file manager's menu, or normal mode, which shows the
// main window (and opens the first argument as an archive when it names an existing file).
#include <QApplication>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/entry/display_check.h"
#include "app/entry/setup_switches.h"
#include "app/forms/app_message_box.h"
#include "app/forms/character_locale.h"
#include "app/forms/desktop_identity.h"
#include "app/forms/form_translation.h"
#include "app/forms/gui_hand_off_windows.h"
#include "app/forms/gui_session_ui.h"
#include "app/forms/message_font.h"
#include "app/forms/Zip_VerCheck_Unit.h"
#include "app/forms/zip_main_Unit.h"
#include "app/update/deployment_config.h"
#include "app/update/startup_report.h"
#include "app/update/version_decision.h"
#include "app/session/zip_dm_unit.h"
#include "common/large_buffers.h"
#include "common/platform_folders.h"
#include "common/registry_store.h"
#include "common/temp_registry.h"

namespace {

// 7-Zip's format library, looked for beside the program only, never on the search path.
constexpr const char* kFormatLibrary = "7z.so";

}  // namespace

int main(int argc, char** argv) {
  using namespace velmor;
  common::ReturnLargeBuffersWhenFreed();

  // The setup switches (SETUPINIT, UNINSTALL_RUN) create no window, so they run before the
  // application object: setup works from a terminal without a display. They end the process.
  if (const auto which = entry::FindSetupSwitch({argv + 1, argv + argc}); which != entry::SetupSwitch::None) {
    return entry::RunSetupSwitch(which, std::cerr);
  }

  // 1. The application object, titled "Velmor". Without a display Qt would abort; say why.
  if (!entry::DisplayConfigured()) return 1;
  std::unique_ptr<QApplication> application;
  {
    const entry::TQtStartGuard guard;
    application = std::make_unique<QApplication>(argc, argv);
  }
  QApplication::setApplicationName(QString::fromLatin1(forms::kApplicationTitle));
  QApplication::setApplicationDisplayName(QString::fromLatin1(forms::kApplicationTitle));
  QApplication::setOrganizationName(QStringLiteral("Kestrune"));
  forms::UseDesktopIdentity();
  // Ctrl+C, a kill or the end of the session removes the temporary files of a write in progress.
  common::RemoveTempsOnSignals();
  forms::UseClassicCharacterLocale();
  forms::ApplyKoreanFontFallback();

  // 2. The translation domain is "velmor": the session's translator reads that domain's
  //    catalogues from <program folder>/locale.
  // Qt has taken its own options (-platform, ...) out of argv by now.
  const std::vector<std::string> arguments(argv + 1, argv + argc);

  // 3. The archive session: settings, language. Then the start-up usage hit and counters, to
  //    the services the deployment names (none by default): the registry is read here, the
  //    requests run on a thread of their own, so start-up never waits on the network.
  forms::TGuiSessionUI ui;
  app::Tzip_dm session(ui, app::SessionOptions{arguments, {}, {}});
  const update::TDeploymentConfig deployment = update::ReadProgramDeploymentConfig();
  std::unique_ptr<update::TStartupReporter> startupReport;
  {
    common::RegistryStore registry;
    startupReport = std::make_unique<update::TStartupReporter>(
        update::PrepareStartupReport(deployment, registry, update::RunningFileVersion()));
  }

  // 4. Without the format library nothing can be done.
  std::error_code ignored;
  if (!std::filesystem::exists(common::ProgramDir() / kFormatLibrary, ignored)) {
    forms::ShowPlainMessage(forms::TrText("프로그램 구성요소가 없습니다. 프로그램을 종료합니다."));
    return 1;
  }

  // 5. The main window and the update notice window (neither shown yet). Making the notice
  //    window starts the update check on a thread of its own.
  forms::Tzip_main_Form mainForm(session, arguments);
  forms::TfrmVersionCheck versionCheck(session, deployment, &mainForm);

  // 6. A command handed over by the file manager's menu ("CTM_<n>" with the hand-off list)
  //    runs here without showing the main window, and ends the process: with status 1 when it
  //    could not do everything (the person was told), else 0.
  {
    forms::TGuiHandOffWindows handOffWindows(&versionCheck);
    if (const app::THandOffResult handOff = app::RunHandOffCommand(session, arguments, handOffWindows)) {
      return handOff.ExitStatus();
    }
  }

  // 7. Normal mode: show the main window and run the message loop until it closes.
  mainForm.show();
  return QApplication::exec();
}
