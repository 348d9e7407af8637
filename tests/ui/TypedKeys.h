// Typing into a control one character per key press, as a keyboard with these letters would:
// QTest::keyClicks reads its text as Latin-1, which Persian letters are not.
#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

inline void TypeKeys(QWidget* widget, const QString& text) {
  for (const QChar character : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(character), Qt::NoModifier);
  }
}
