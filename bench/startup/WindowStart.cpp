// smsdesk's window started as the program starts it (the built-in settings, real dialogs,
// Qt's painting threads limited, centred, shown), reporting its first paint.
#include <QApplication>
#include <QScreen>

#include "ApplicationTitle.h"
#include "FirstPaintProbe.h"
#include "PaintThreads.h"
#include "QtDialogs.h"
#include "uMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  LimitPaintThreads();
  QtDialogs dialogs(ApplicationTitleFrom(QCoreApplication::applicationFilePath()));
  TfrmMain frmMain(sms::BuiltInServiceSettings(), dialogs);
  bench::ReportFirstPaint(frmMain);
  frmMain.move(frmMain.screen()->availableGeometry().center() - frmMain.rect().center());
  frmMain.show();
  return QApplication::exec();
}
