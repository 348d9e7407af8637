// Labels and buttons made with the name a screen reader says, for the phone book's dialogs.
#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

QLabel* NamedLabel(const QString& text, QWidget* parent);
// Not a default button: Enter in the dialog's boxes and tables is theirs.
QPushButton* NamedButton(const QString& text, const QString& accessibleName, const char* objectName, QWidget* parent);
