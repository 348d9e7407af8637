#include "NamedControls.h"

#include <QLabel>
#include <QPushButton>

QLabel* NamedLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAccessibleName(text);
  return label;
}

QPushButton* NamedButton(const QString& text, const QString& accessibleName, const char* objectName, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  button->setAccessibleName(accessibleName);
  button->setAutoDefault(false);
  return button;
}
