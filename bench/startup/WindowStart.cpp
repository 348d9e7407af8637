// smsdesk's window started as the program starts it (the built-in settings, real dialogs,
// Qt's painting threads limited, centred, shown, the send journal opened after the first
// paint), reporting its first paint.
#include <QApplication>
#include <QScreen>

#include <filesystem>

#include "AfterFirstPaint.h"
#include "ApplicationTitle.h"
#include "FirstPaintProbe.h"
#include "PaintThreads.h"
#include "QtDialogs.h"
#include "WindowJournal.h"
#include "uMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  LimitPaintThreads();
  QtDialogs dialogs(ApplicationTitleFrom(QCoreApplication::applicationFilePath()));
  TfrmMain frmMain(sms::BuiltInServiceSettings(), dialogs);
  bench::ReportFirstPaint(frmMain);
  frmMain.move(frmMain.screen()->availableGeometry().center() - frmMain.rect().center());
  frmMain.show();
  // The report is queued ahead of the journal, as any event queued during the paint is.
  AfterFirstPaint(frmMain, [&frmMain] {
    OpenJournalFor(frmMain, std::filesystem::temp_directory_path() / "smsdesk-bench-startup", {});
  });
  return QApplication::exec();
}
