/*
 * Turns a program path into a caption: "/opt/myTool.x.exe" gives "mytool".
 */
#include "ApplicationTitle.h"

#include <QFileInfo>

QString ApplicationTitleFrom(const QString& programPath) {
  const QString name = QFileInfo(programPath).fileName();
  // Without a dot, indexOf gives -1 and left(-1) keeps the whole name.
  const QString stem = name.left(name.indexOf(QLatin1Char('.')));
  return stem.left(1) + stem.mid(1).toLower();
}
