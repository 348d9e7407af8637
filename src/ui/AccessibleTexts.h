// What a screen reader says of each control: a Persian name and, where it helps, a
// description of what the control is for. Written in today's Persian letters (Farsi Yeh
// U+06CC, Keheh U+06A9), as the window's other hints.
#pragma once

#include <QList>
#include <QString>

class QWidget;

struct AccessibleText {
  const char* control;  // the control's object name
  QString name;
  QString description;  // empty where the name says enough
};

// The two panels and every control of the window that takes the focus or is clicked.
const QList<AccessibleText>& AccessibleTexts();

// The window's history of what was sent, and its opt-out list.
const QList<AccessibleText>& HistoryAccessibleTexts();
const QList<AccessibleText>& OptOutAccessibleTexts();
// The received messages' dialog.
const QList<AccessibleText>& InboxAccessibleTexts();

// Names and describes root's controls; every control named in texts is there.
void NameControls(QWidget& root, const QList<AccessibleText>& texts);

// Said after the message box's own description: the cost label's lines.
QString MessageDescription(const QString& costText);
