// The program start: one window, the built-in service settings, real dialogs.
#include <QApplication>
#include <QScreen>

#include "ApplicationTitle.h"
#include "QtDialogs.h"
#include "uMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QString title = ApplicationTitleFrom(QCoreApplication::applicationFilePath());
  // No application display name: Qt would append it to the window's fixed caption.

  QtDialogs dialogs(title);
  TfrmMain frmMain(sms::BuiltInServiceSettings(), dialogs);
  frmMain.move(frmMain.screen()->availableGeometry().center() - frmMain.rect().center());
  frmMain.show();
  return QApplication::exec();
}
