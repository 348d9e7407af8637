#include "QtDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kInputBoxMaxLength = 255;

// Without a parent the box is application modal and centred on the screen.
void ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

QtDialogs::QtDialogs(QString applicationTitle) : applicationTitle_(std::move(applicationTitle)) {}

void QtDialogs::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, applicationTitle_, text);
}

void QtDialogs::ShowError(const QString& text) {
  ShowBox(QMessageBox::Critical, applicationTitle_, text);
}

QString QtDialogs::InputBox(const QString& caption, const QString& prompt,
                            const QString& startText) {
  QDialog dialog;
  dialog.setWindowTitle(caption);

  auto* edit = new QLineEdit(startText);
  edit->setMaxLength(kInputBoxMaxLength);
  edit->selectAll();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(prompt));
  layout->addWidget(edit);
  layout->addWidget(buttons);

  return dialog.exec() == QDialog::Accepted ? edit->text() : startText;
}
