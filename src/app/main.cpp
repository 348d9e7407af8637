// The program start: the run-time settings, then one window with real dialogs.
#include <QApplication>
#include <QScreen>

#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "AfterFirstPaint.h"
#include "ApplicationTitle.h"
#include "PaintThreads.h"
#include "ProgramVersion.h"
#include "QtDialogs.h"
#include "QtTranslation.h"
#include "RunSettings.h"
#include "StandardErrorTrace.h"
#include "WindowCommandLine.h"
#include "WindowJournal.h"
#include "uMain.h"

namespace {

constexpr int kUsageExitStatus = 2;

}  // namespace

int main(int argc, char* argv[]) {
  // Past the file size limit a journal write then fails and says so, instead of the signal
  // ending the program between a row and its batch.
  signal(SIGXFSZ, SIG_IGN);
  // Read before QApplication exists: --help, --version and a bad setting need no display.
  const std::vector<std::string> args(argv + 1, argv + argc);
  const smsdesk::Environment environment = smsdesk::ProcessEnvironment();
  smsdesk::RunSettings settings;
  std::vector<std::string> qtArguments;
  try {
    const WindowCommandLine commandLine = ReadWindowCommandLine(args);
    if (commandLine.help) {
      std::cout << WindowHelp(environment);
      return 0;
    }
    if (commandLine.version) {
      std::cout << "smsdesk " << smsdesk::ProgramVersion() << '\n';
      return 0;
    }
    settings = smsdesk::ResolveSettings(commandLine.settings, environment);
    qtArguments = commandLine.qtArguments;
  } catch (const smsdesk::SettingsError& error) {
    std::cerr << "smsdesk: " << error.what() << '\n';
    return kUsageExitStatus;
  }
  for (const std::string& warning : settings.warnings) {
    std::cerr << "smsdesk: " << warning << '\n';
  }

  // Qt sees the program name and the arguments the settings did not take.
  std::vector<char*> qtArgv{argv[0]};
  for (std::string& argument : qtArguments) {
    qtArgv.push_back(argument.data());
  }
  qtArgv.push_back(nullptr);
  int qtArgc = static_cast<int>(qtArgv.size()) - 1;
  QApplication application(qtArgc, qtArgv.data());
  LimitPaintThreads();
  const std::unique_ptr<QTranslator> qtTexts = QtTranslationFor(QLocale());
  if (qtTexts) QCoreApplication::installTranslator(qtTexts.get());
  const QString title = ApplicationTitleFrom(QCoreApplication::applicationFilePath());
  // No application display name: Qt would append it to the window's fixed caption.

  QtDialogs dialogs(title);
  TfrmMain frmMain(settings.service, dialogs, nullptr, smsdesk::ExchangeTraceFor(settings));
  frmMain.UseTimeZone(settings.timeZone);
  frmMain.UseInboxSync({settings.optOutKeywords, settings.inboxSyncEvery});
  frmMain.PrefillAccount(QString::fromStdString(settings.user),
                         QString::fromStdString(settings.sender));
  frmMain.move(frmMain.screen()->availableGeometry().center() - frmMain.rect().center());
  frmMain.show();
  // Opening the journal and reading its open batches and campaigns waits for the window
  // to be on screen; it still comes before the window takes any input.
  smsdesk::sending::ReconcileOptions checks;
  checks.tolerance = settings.listingTolerance;
  AfterFirstPaint(frmMain, [&frmMain, &settings, checks] { OpenJournalFor(frmMain, settings.stateFolder, checks); });
  return QApplication::exec();
}
