// The reference for the window's start: the smallest Qt Widgets program, one label in a
// window, built with the same compiler and Qt.
#include <QApplication>
#include <QLabel>

#include "FirstPaintProbe.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QLabel label(QStringLiteral("Hello, world"));
  bench::ReportFirstPaint(label);
  label.show();
  return QApplication::exec();
}
