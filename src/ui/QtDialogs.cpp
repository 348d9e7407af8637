/*
 * Shows the program's messages, questions and file choosers as blocking Qt dialogs, each living
 * only for its call. ShowMessage, ShowError and the failure with a fixed detail go through
 * ShowBox, while the failure with a live detail builds its own box so it can stay connected to the
 * text. Ask is a two-answer Choose. The failures write to standard error before their box opens,
 * so the line is out while the user still reads.
 */
#include "QtDialogs.h"

#include <QDialog>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QIcon>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QTextOption>
#include <QTextStream>
#include <QVBoxLayout>

#include <utility>

namespace {

// QLineEdit cuts a longer start text to this length as well, not only what is typed.
constexpr int kInputBoxMaxLength = 255;

// Works on its own copy and swaps characters one for one, so the length stays the same: "a\r\nb"
// becomes "a", two spaces and "b".
QString OneLine(QString text) {
  for (QChar& character : text) {
    if (character.category() == QChar::Other_Control || character == QChar::LineSeparator ||
        character == QChar::ParagraphSeparator) {
      character = u' ';
    }
  }
  return text;
}

// The system's texts were written for a left-to-right box: without this, a text whose
// first letter is Persian takes a right-to-left base direction and "را وارد نماييد SmsId"
// shows with "SmsId" at its reading end.
void LayOutLeftToRight(QMessageBox& box) {
  box.setLayoutDirection(Qt::LeftToRight);
  // The box's layout direction does not settle the direction of the text, which is an option of
  // each label's text document. A label without such a document is passed over.
  for (auto* label : box.findChildren<QLabel*>()) {
    for (auto* document : label->findChildren<QTextDocument*>()) {
      QTextOption option = document->defaultTextOption();
      option.setTextDirection(Qt::LeftToRight);
      document->setDefaultTextOption(option);
    }
  }
}

// Where the desktop puts icons on a box's buttons, their text alone: at scale 2 the icon
// crowded «تأیید», and the window's own buttons have none.
void WithoutIcons(const QList<QAbstractButton*>& buttons) {
  for (QAbstractButton* button : buttons) button->setIcon(QIcon());
}

// Without a parent the box is application modal and centred on the screen.
void ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text,
             const QString& detail = {}) {
  QMessageBox box(icon, title, text, QMessageBox::Ok);
  // Keeps markup in a text, such as "<b>", visible as typed instead of being rendered.
  box.setTextFormat(Qt::PlainText);
  // An empty detail adds no details button. This comes before WithoutIcons, so that the button,
  // when there is one, loses its icon too.
  box.setDetailedText(detail);
  LayOutLeftToRight(box);
  WithoutIcons(box.buttons());
  box.exec();
}

}  // namespace

QtDialogs::QtDialogs(QString applicationTitle) : applicationTitle_(std::move(applicationTitle)) {}

void QtDialogs::ShowMessage(const QString& text) {
  ShowBox(QMessageBox::NoIcon, applicationTitle_, text);
}

void QtDialogs::ShowFailure(const QString& text, const QString& detail) {
  QTextStream(stderr) << applicationTitle_ << ": " << text << ": " << OneLine(detail) << Qt::endl;
  ShowBox(QMessageBox::NoIcon, applicationTitle_, text, detail);
}

void QtDialogs::ShowFailure(const QString& text, const LiveText& detail) {
  QTextStream(stderr) << applicationTitle_ << ": " << text << ": " << OneLine(detail.Text()) << Qt::endl;
  QMessageBox box(QMessageBox::NoIcon, applicationTitle_, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setDetailedText(detail.Text());
  LayOutLeftToRight(box);
  // The box is the receiver, so the connection ends with it when this method returns, though
  // detail lives on.
  QObject::connect(&detail, &LiveText::changed, &box, &QMessageBox::setDetailedText);
  // The verdict is what the user waits for: it is shown, not behind "Show Details...".
  for (QAbstractButton* button : box.buttons()) {
    // The details button has ActionRole, OK has not. The click is queued so that it runs inside
    // exec()'s event loop, with the box already up.
    if (box.buttonRole(button) == QMessageBox::ActionRole) QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
  }
  box.exec();
}

void QtDialogs::ShowError(const QString& text) {
  ShowBox(QMessageBox::Critical, applicationTitle_, text);
}

bool QtDialogs::Ask(const QString& question) {
  // Yes is answer 0. Escape or closing the box gives the last answer, so it counts as no.
  return Choose(question, {QStringLiteral("بله"), QStringLiteral("خیر")}) == 0;
}

// Returns the index of the chosen answer. Needs at least one answer, as the last button is taken
// as the default and the escape button. Three answers get the roles Yes, Action and No; a single
// one gets Yes.
int QtDialogs::Choose(const QString& question, const QStringList& answers) {
  QMessageBox box(QMessageBox::Question, applicationTitle_, question, QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  QList<QPushButton*> buttons;
  for (qsizetype at = 0; at < answers.size(); ++at) {
    const bool last = at + 1 == answers.size();
    buttons << box.addButton(answers[at], at == 0 ? QMessageBox::YesRole
                                                  : last ? QMessageBox::NoRole : QMessageBox::ActionRole);
  }
  box.setDefaultButton(buttons.back());
  box.setEscapeButton(buttons.back());
  WithoutIcons(box.buttons());
  box.exec();
  const auto chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
  // A box closed with no known button clicked gives index -1, which becomes the last answer.
  return chosen < 0 ? static_cast<int>(answers.size()) - 1 : static_cast<int>(chosen);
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
  WithoutIcons(buttons->buttons());

  // The layout belongs to the dialog, so widgets added to it become the dialog's children and are
  // deleted with it.
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(prompt));
  layout->addWidget(edit);
  layout->addWidget(buttons);

  // Cancelling gives back the start text, so a caller cannot tell it from accepting the text
  // unchanged; AskText keeps the two apart.
  return dialog.exec() == QDialog::Accepted ? edit->text() : startText;
}

std::optional<QString> QtDialogs::AskText(const QString& caption, const QString& prompt, const QString& startText) {
  QDialog dialog;
  dialog.setWindowTitle(caption);
  dialog.setLayoutDirection(Qt::RightToLeft);

  auto* label = new QLabel(prompt);
  label->setAccessibleName(prompt);
  auto* edit = new QLineEdit(startText);
  edit->setObjectName(QStringLiteral("edAskedText"));
  edit->setAccessibleName(prompt);
  edit->setMaxLength(kInputBoxMaxLength);
  edit->selectAll();
  label->setBuddy(edit);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("تأیید"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("انصراف"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  WithoutIcons(buttons->buttons());

  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  dialog.setMinimumWidth(320);

  // Only cancelling gives nothing; an accepted empty line comes back as an empty string.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return edit->text();
}

QString QtDialogs::OpenFile(const QString& caption, const QString& filter) {
  return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

QString QtDialogs::SaveFile(const QString& caption, const QString& filter, const QString& suggested) {
  // A bare file name as suggested is preselected in the working directory. The filter picked is
  // not handed back, so the caller has only the file's name to go by.
  return QFileDialog::getSaveFileName(nullptr, caption, suggested, filter);
}
