// Writes a PNG of the main window as it first shows, to the path given.
#include <QApplication>
#include <QPixmap>
#include <QTextStream>

#include "QtDialogs.h"
#include "uMain.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    QTextStream(stderr) << "usage: smsdesk-screenshot OUTPUT.png\n";
    return 2;
  }

  QtDialogs dialogs(QStringLiteral("smsdesk"));
  TfrmMain window(sms::BuiltInServiceSettings(), dialogs);
  window.show();
  QCoreApplication::processEvents();
  return window.grab().save(arguments.at(1), "PNG") ? 0 : 1;
}
